# Archiver invocation: command tails, the runs on the screen, the command
# interpreter and the built-in archiver.
tavro_test(archiver_tail_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/archiver_tail_test.cpp LIBS tavro_archiver)
tavro_test(archiver_screen_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/archiver_screen_test.cpp LIBS tavro_archiver)
tavro_test(builtin_archiver_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/builtin_archiver_test.cpp LIBS tavro_archiver)
tavro_test(archiver_comspec_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/archiver_comspec_test.cpp LIBS tavro_archiver)
# Whole passes against real archives.
tavro_test(archiver_zip_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/archiver_zip_test.cpp
           LIBS tavro_archiver tavro_description)
