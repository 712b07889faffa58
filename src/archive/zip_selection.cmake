# The ZIP file selection screen.
add_library(tavro_zip_selection
  ${CMAKE_CURRENT_LIST_DIR}/choose_zip_file.cpp
)
target_link_libraries(tavro_zip_selection PUBLIC tavro_ui tavro_state)
