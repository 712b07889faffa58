# The file-selection dialog, its controls and the directory listing it reads.
tavro_test(file_dialog_names_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/file_dialog_names_test.cpp
  LIBS tavro_ui)
tavro_test(file_dialog_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/file_dialog_test.cpp
  LIBS tavro_ui)
tavro_test(platform_directory_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../platform/directory_test.cpp
  LIBS tavro_ui)
