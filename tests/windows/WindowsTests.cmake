# The tests that run under Windows (under Wine when cross-built): the file
# layer's Windows calls.

# The Windows console's pure parts: the key event table and the presenter's
# diff.
add_executable(windows_console_tests
  windows/console_keys_test.cc
  windows/console_runs_test.cc
)
target_link_libraries(windows_console_tests PRIVATE usredit_terminal GTest::gtest_main)
usredit_test_program(windows_console_tests)

# The console on the real Windows console, for trying it by hand under Wine
# (and for a pseudo-terminal test): the same probe as on POSIX.
add_executable(console_probe pty/console_probe.cc)
target_link_libraries(console_probe PRIVATE usredit_console usredit_terminal)

# The crash path, in a child that dies on purpose.
add_executable(console_crash_child windows/console_crash_child.cc)
target_link_libraries(console_crash_child PRIVATE usredit_break)
target_link_options(console_crash_child PRIVATE -municode)
add_executable(windows_crash_tests windows/crash_cleanup_windows_test.cc)
target_link_libraries(windows_crash_tests PRIVATE test_support GTest::gtest_main)
target_compile_definitions(windows_crash_tests PRIVATE
  CRASH_CHILD="$<TARGET_FILE:console_crash_child>")
add_dependencies(windows_crash_tests console_crash_child)
usredit_test_program(windows_crash_tests)

# The console's control handler, in a program of its own: it sets the
# program-wide break flag. Wine gives a program a console that delivers
# control events only in a terminal: in-terminal makes one with script(1).
add_executable(windows_break_tests windows/break_request_windows_test.cc)
target_link_libraries(windows_break_tests PRIVATE usredit_break GTest::gtest_main)
if(CMAKE_CROSSCOMPILING)
  find_program(SCRIPT_PROGRAM script REQUIRED)
  set(in_terminal ${CMAKE_CURRENT_SOURCE_DIR}/windows/in-terminal ${CMAKE_CROSSCOMPILING_EMULATOR})
  add_test(NAME BreakRequestWindows.CtrlCSetsTheFlagAndWakesTheWait
           COMMAND ${in_terminal} $<TARGET_FILE:windows_break_tests>)
else()
  usredit_test_program(windows_break_tests)
endif()

# The Windows terminal on a real console, in a terminal as above.
add_executable(windows_terminal_tests windows/terminal_windows_test.cc)
target_link_libraries(windows_terminal_tests PRIVATE usredit_terminal GTest::gtest_main)
if(CMAKE_CROSSCOMPILING)
  add_test(NAME TerminalWindows COMMAND ${in_terminal} $<TARGET_FILE:windows_terminal_tests>)
else()
  usredit_test_program(windows_terminal_tests)
endif()
