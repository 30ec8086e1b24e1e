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
