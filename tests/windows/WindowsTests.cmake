# The tests that run under Windows (under Wine when cross-built).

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

# A write-back killed at random moments, in a loop of its own.
add_executable(write_back_loop windows/write_back_loop.cc)
target_link_libraries(write_back_loop PRIVATE usredit_userfile)
target_link_options(write_back_loop PRIVATE -municode)
add_executable(windows_write_back_kill_tests windows/write_back_kill_windows_test.cc)
target_link_libraries(windows_write_back_kill_tests PRIVATE usredit_userfile test_support
                      GTest::gtest_main)
add_dependencies(windows_write_back_kill_tests write_back_loop)
usredit_test_program(windows_write_back_kill_tests SLOW)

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
target_link_libraries(console_probe PRIVATE usredit_console usredit_terminal usredit_signals)

# The crash path, in a child that dies on purpose.
add_executable(console_crash_child windows/console_crash_child.cc)
target_link_libraries(console_crash_child PRIVATE usredit_signals)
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
target_link_libraries(windows_break_tests PRIVATE usredit_signals GTest::gtest_main)
if(CMAKE_CROSSCOMPILING)
  find_program(SCRIPT_PROGRAM script REQUIRED)
  set(in_terminal ${CMAKE_CURRENT_SOURCE_DIR}/windows/in-terminal ${CMAKE_CROSSCOMPILING_EMULATOR})
  usredit_test(BreakRequestWindows.CtrlCSetsTheFlagAndWakesTheWait
               COMMAND ${in_terminal} $<TARGET_FILE:windows_break_tests>)
else()
  usredit_test_program(windows_break_tests)
endif()

# The Windows terminal on a real console, in a terminal as above.
add_executable(windows_terminal_tests windows/terminal_windows_test.cc)
target_link_libraries(windows_terminal_tests PRIVATE usredit_terminal GTest::gtest_main)
if(CMAKE_CROSSCOMPILING)
  usredit_test(TerminalWindows COMMAND ${in_terminal} $<TARGET_FILE:windows_terminal_tests>)
else()
  usredit_test_program(windows_terminal_tests)
endif()

if(CMAKE_CROSSCOMPILING)
  # usredit.exe under Wine in pseudo-terminals, beside this machine's own
  # build of the editor: the harness and that build are made for the build
  # machine, in a build of their own.
  include(ExternalProject)
  set(host_build ${CMAKE_BINARY_DIR}/host)
  ExternalProject_Add(host_editor
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${host_build}
    CMAKE_GENERATOR Ninja
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUSREDIT_TESTS=ON -DUSREDIT_WERROR=ON
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${host_build} --target usredit wine_pty_tests
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD ON)
  usredit_test(WinePty.TheWindowsBuildMatchesThisSystemsBuild
               COMMAND ${host_build}/tests/wine_pty_tests)
  set_tests_properties(WinePty.TheWindowsBuildMatchesThisSystemsBuild PROPERTIES
    LABELS slow
    TIMEOUT 600
    ENVIRONMENT "USREDIT_EXE=$<TARGET_FILE:usredit>;WINE_RUN=${PROJECT_SOURCE_DIR}/tools/wine-run;WINE_PREFIX=${CMAKE_BINARY_DIR}/wine-prefix")
endif()
