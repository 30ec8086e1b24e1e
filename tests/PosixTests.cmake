# The tests that need a POSIX system: the file layer's own calls, the real
# binary on the command line and in pseudo-terminals, and the write-back
# killed at each step.

add_executable(userfile_tests
  userfile/user_record_test.cc
  userfile/user_table_test.cc
  userfile/user_file_test.cc
  userfile/write_back_test.cc
)
target_link_libraries(userfile_tests PRIVATE usredit_userfile test_support GTest::gtest_main)
usredit_test_program(userfile_tests)

# The real binary on the command line, without a terminal.
add_executable(command_line_tests
  cli/change_test.cc
  cli/command_line_test.cc
  cli/diff_test.cc
  cli/import_test.cc
  cli/import_safety_test.cc
)
target_link_libraries(command_line_tests PRIVATE test_support GTest::gtest_main)
target_compile_definitions(command_line_tests PRIVATE
  USREDIT_BINARY="$<TARGET_FILE:usredit>" USREDIT_VERSION="${PROJECT_VERSION}")
add_dependencies(command_line_tests usredit)
# One test times the refusal of huge imports, which is processor work: it
# runs alone.
usredit_test_program(command_line_tests
  ALONE ImportSafety.HugeDeepOrHostileImportsGiveAShortRefusalQuickly)

# Pseudo-terminal tests: the real binaries, read back through libvterm.
pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)

add_executable(console_probe pty/console_probe.cc)
target_link_libraries(console_probe PRIVATE usredit_console usredit_terminal usredit_signals)

add_library(pty_terminal STATIC pty/pty_terminal.cc pty/terminal_types.cc)
target_include_directories(pty_terminal PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(pty_terminal PUBLIC PkgConfig::VTERM PkgConfig::TINFO util test_support
                      usredit_text)

add_executable(pty_tests
  pty/command_line_pty_test.cc
  pty/console_pty_test.cc
  pty/editor_pty_test.cc
  pty/idle_pty_test.cc
  pty/random_keys_test.cc
  pty/shared_file_pty_test.cc
  pty/signals_pty_test.cc
  pty/terminal_kinds_pty_test.cc
  pty/view_pty_test.cc
)
target_link_libraries(pty_tests PRIVATE pty_terminal test_support GTest::gtest_main)
target_compile_definitions(pty_tests PRIVATE
  USREDIT_BINARY="$<TARGET_FILE:usredit>"
  CONSOLE_PROBE_BINARY="$<TARGET_FILE:console_probe>")
add_dependencies(pty_tests usredit console_probe)
usredit_test_program(pty_tests SLOW PROPERTIES TIMEOUT 120)

# A write-back killed at each of its steps, through strace.
add_executable(write_back_runner faults/write_back_runner.cc)
target_link_libraries(write_back_runner PRIVATE usredit_userfile)
add_executable(fault_tests faults/write_back_kill_test.cc)
target_link_libraries(fault_tests PRIVATE test_support GTest::gtest_main)
target_compile_definitions(fault_tests PRIVATE WRITE_BACK_RUNNER="$<TARGET_FILE:write_back_runner>"
                                               USREDIT_BINARY="$<TARGET_FILE:usredit>")
add_dependencies(fault_tests write_back_runner usredit)
usredit_test_program(fault_tests SLOW PROPERTIES TIMEOUT 300)

# Checks an installed editor on a real terminal; used by tools/check-package.
add_executable(pty_smoke pty/smoke.cc)
target_link_libraries(pty_smoke PRIVATE pty_terminal test_support)

# The bash completion script answers as a user expects, and the install puts
# it where bash-completion finds it.
usredit_test(BashCompletion.AnswersEachKindOfWord
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/completion/completion_test.sh
                     ${PROJECT_SOURCE_DIR}/completion/usredit)
usredit_test(BashCompletion.IsInstalledWhereBashFindsIt
             COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/completion/install_test.sh ${CMAKE_BINARY_DIR})

# Every example of the README, the pages in doc/, the manual, --help and
# the cookbook that needs no terminal, run literally on the sample file;
# and every link between those pages followed. A page added to doc/ is
# taken at the next configure.
file(GLOB docPages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/doc/*.md)
list(REMOVE_ITEM docPages ${PROJECT_SOURCE_DIR}/doc/cookbook.md)
usredit_test(Documentation.ExamplesRunAsWritten
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/docs/examples_test.sh $<TARGET_FILE:usredit>
                     ${CMAKE_BINARY_DIR}/sample/QUIZMAR.USR ${PROJECT_SOURCE_DIR}/README.md
                     ${PROJECT_SOURCE_DIR}/doc/usredit.1 ${PROJECT_SOURCE_DIR}/doc/cookbook.md
                     ${docPages})

# The cookbook's spreadsheet recipe through LibreOffice's headless
# converter, which keeps every glyph and text only with the recipe's
# settings. Slow (LibreOffice starts twice or more); skipped where
# LibreOffice is not installed (./tools/install-deps spreadsheet).
usredit_test(Documentation.SpreadsheetRecipeKeepsEveryGlyphAndText
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/docs/spreadsheet_test.sh $<TARGET_FILE:usredit>
                     ${PROJECT_SOURCE_DIR}/doc/cookbook.md)
set_tests_properties(Documentation.SpreadsheetRecipeKeepsEveryGlyphAndText PROPERTIES
                     LABELS slow SKIP_RETURN_CODE 77 TIMEOUT 300)


# The Windows build under Wine beside this system's build, in pseudo-
# terminals: built here for the Windows build's tests, which run it
# (windows/WindowsTests.cmake); it is not one of this build's tests.
add_executable(wine_pty_tests EXCLUDE_FROM_ALL pty/wine_pty_test.cc)
target_link_libraries(wine_pty_tests PRIVATE pty_terminal test_support GTest::gtest_main)
target_compile_definitions(wine_pty_tests PRIVATE USREDIT_BINARY="$<TARGET_FILE:usredit>")
