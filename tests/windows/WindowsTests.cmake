# The tests that run under Windows (under Wine when cross-built): the file
# layer's Windows calls.

# The Windows console's key event table.
add_executable(windows_console_tests
  windows/console_keys_test.cc
)
target_link_libraries(windows_console_tests PRIVATE usredit_terminal GTest::gtest_main)
usredit_test_program(windows_console_tests)

