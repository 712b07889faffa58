# Run-time error reports and child processes.
tavro_test(runtime_error_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/runtime_error_test.cpp LIBS tavro_platform)
tavro_test(process_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/process_test.cpp LIBS tavro_platform)
