# The tests that run under Windows (under Wine when cross-built).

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
  add_test(NAME WinePty.TheWindowsBuildMatchesThisSystemsBuild
           COMMAND ${host_build}/tests/wine_pty_tests)
  set_tests_properties(WinePty.TheWindowsBuildMatchesThisSystemsBuild PROPERTIES
    TIMEOUT 600
    ENVIRONMENT "USREDIT_EXE=$<TARGET_FILE:usredit>;WINE_RUN=${PROJECT_SOURCE_DIR}/tools/wine-run;WINE_PREFIX=${CMAKE_BINARY_DIR}/wine-prefix")
endif()
