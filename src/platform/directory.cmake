# Directory listing for the file dialog.
target_sources(tavro_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/directory.cpp
)
