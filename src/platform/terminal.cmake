# The terminal console on ncursesw, with its pure parts: the code page 437
# table, key and mouse decoding, and the attribute mapping.
add_library(tavro_terminal
  ${CMAKE_CURRENT_LIST_DIR}/cp437.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_attributes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_console.cpp
)
target_link_libraries(tavro_terminal PUBLIC tavro_platform PRIVATE PkgConfig::NCURSESW)
