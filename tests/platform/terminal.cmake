# The terminal console: its pure tables, and real terminals in tmux.
tavro_test(cp437_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cp437_test.cpp LIBS tavro_terminal)
tavro_test(key_decoder_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/key_decoder_test.cpp
           LIBS tavro_terminal PkgConfig::NCURSESW)
tavro_test(terminal_attributes_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/terminal_attributes_test.cpp
           LIBS tavro_terminal PkgConfig::NCURSESW)

# A small program on the terminal console that the tmux tests drive.
add_executable(terminal_probe ${CMAKE_CURRENT_LIST_DIR}/terminal_probe.cpp)
target_link_libraries(terminal_probe PRIVATE tavro_terminal)

tavro_test(terminal_console_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/terminal_console_test.cpp LIBS util)
target_compile_definitions(terminal_console_test PRIVATE
  TAVRO_TERMINAL_PROBE="$<TARGET_FILE:terminal_probe>")
add_dependencies(terminal_console_test terminal_probe)
