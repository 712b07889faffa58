# Description-file I/O with run-time error reports, and child processes.
target_sources(tavro_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime_error.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_file.cpp
)
