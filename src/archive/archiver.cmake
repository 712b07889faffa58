# Archiver invocation: the runs, the command interpreter and the built-in
# archiver. The ZIP update engine (tavro_zip) backs the built-in archiver;
# RunArchiver(toolkit, state) comes with it.
add_library(tavro_archiver
  ${CMAKE_CURRENT_LIST_DIR}/archiver_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/builtin_archiver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_archiver.cpp
)
target_link_libraries(tavro_archiver PUBLIC tavro_ui tavro_state tavro_platform)
if(TARGET tavro_zip)
  target_sources(tavro_archiver PRIVATE ${CMAKE_CURRENT_LIST_DIR}/zip_engine_updater.cpp)
  target_link_libraries(tavro_archiver PUBLIC tavro_zip)
endif()
