# The ZIP file selection screen on the scripted console.
tavro_test(choose_zip_file_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/choose_zip_file_test.cpp
  LIBS tavro_zip_selection)
