# Archiver invocation: the runs, the command interpreter and the built-in
# archiver, which updates archives through the ZIP update engine (tavro_zip).
add_library(tavro_archiver
  ${CMAKE_CURRENT_LIST_DIR}/archiver_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/builtin_archiver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_archiver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zip_engine_updater.cpp
)
target_link_libraries(tavro_archiver PUBLIC tavro_ui tavro_state tavro_platform tavro_zip)
