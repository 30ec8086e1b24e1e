# The tests that run under Windows (under Wine when cross-built): the file
# layer's Windows calls, and the real usredit.exe on the command line.

# The real binary started as another program starts it, through pipes.
add_executable(windows_command_line_tests
  windows/command_line_windows_test.cc
  windows/windows_process.cc
)
target_link_libraries(windows_command_line_tests PRIVATE usredit_transfer test_support
                      GTest::gtest_main)
target_compile_definitions(windows_command_line_tests PRIVATE
  USREDIT_BINARY="$<TARGET_FILE:usredit>" USREDIT_VERSION="${PROJECT_VERSION}"
  USREDIT_SAMPLE="${CMAKE_BINARY_DIR}/sample/QUIZMAR.USR")
add_dependencies(windows_command_line_tests usredit sample_userfile)
# Wine keeps a file's wide name as bytes of the build machine's locale:
# only a UTF-8 one holds the test's folder "Spieler Ü Ω".
usredit_test_program(windows_command_line_tests PROPERTIES ENVIRONMENT LC_ALL=C.UTF-8)
