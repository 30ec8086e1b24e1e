# The tests that run under Windows (under Wine when cross-built): the file
# layer's Windows calls.

# A second program that holds a file with the sharing and lock it is given,
# for the write-back tests; built beside them, where they look for it.
add_executable(file_holder windows/file_holder.cc)
target_link_options(file_holder PRIVATE -municode)

add_executable(windows_userfile_tests
  windows/file_holder_process.cc
  windows/user_file_windows_test.cc
  windows/write_back_windows_test.cc
)
target_link_libraries(windows_userfile_tests PRIVATE usredit_userfile test_support
                      GTest::gtest_main)
add_dependencies(windows_userfile_tests file_holder)
usredit_test_program(windows_userfile_tests)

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
