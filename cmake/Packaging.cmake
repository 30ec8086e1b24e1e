# The packages: on Linux the Debian package (cpack -G DEB, or the "package"
# workflow preset; tools/check-package builds it and checks it with
# lintian); on Windows a .zip to unpack anywhere and, where makensis is
# found, an NSIS installer (the "windows" workflow preset).
set(CPACK_PACKAGE_NAME usredit)
set(CPACK_PACKAGE_VENDOR "usredit developers")
set(CPACK_PACKAGE_CONTACT "usredit developers <usredit@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor, lister and CSV/JSON converter for the Quizmar user file")
set(CPACK_PACKAGE_DESCRIPTION "usredit edits QUIZMAR.USR, the player file of the Quizmar trivia game,
one record per screen: names, dates and scores, with delete marks. Nothing is
written until a write-back is confirmed, and a write-back never leaves a
half-written file.
On the command line, without a terminal, it also lists the records as a
table (sorted, the top N, or those whose names contain a text), exports them
as CSV or JSON for spreadsheets, jq and databases, and imports them back,
checking every record first; an import can also rebuild a missing or damaged
file from a good export. A bash completion and a sample user file are
included.")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # usredit.exe at the top of the package, beside what an operator reads
  # first; the sample in a folder of its own, so that unpacking into the
  # game's folder never puts it in the place of the real QUIZMAR.USR.
  set(using ${CMAKE_BINARY_DIR}/USING.txt)
  file(CONFIGURE OUTPUT ${using} NEWLINE_STYLE DOS CONTENT [[
usredit @PROJECT_VERSION@ for Windows
=========================

usredit.exe edits QUIZMAR.USR, the Quizmar user file. It runs in a console:
Windows Terminal, or the classic console window (conhost).

Open the console in the folder that holds QUIZMAR.USR and start it there:

    cd C:\Games\Quizmar
    C:\Tools\usredit\usredit.exe

or name the file:  usredit.exe D:\Quizmar\QUIZMAR.USR

Without a console of its own it lists, exports and imports the records:

    usredit.exe --list
    usredit.exe --export=csv > players.csv
    usredit.exe --backup --import=players.csv

usredit.exe --help shows every option. Nothing is written to the file until
a write-back is confirmed. README.md says the rest; sample\QUIZMAR.USR is a
user file to try it on (copy it to a folder of its own first).
]] @ONLY)
  install(TARGETS usredit RUNTIME DESTINATION .)
  install(FILES README.md LICENSE DESTINATION .)
  # Where the README's links find them; the engineer's pages
  # (architecture.md, testing.md) are for the source tree.
  install(FILES doc/cookbook.md doc/file-safety.md doc/terminals.md doc/windows.md
          DESTINATION doc)
  install(FILES ${using} DESTINATION .)
  install(FILES ${CMAKE_BINARY_DIR}/sample/QUIZMAR.USR DESTINATION sample)

  set(CPACK_PACKAGE_FILE_NAME usredit-${PROJECT_VERSION}-win64)
  # The files at the top of the .zip; Explorer's "Extract All" makes the
  # folder.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_PACKAGE_INSTALL_DIRECTORY usredit)
  set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
  set(CPACK_NSIS_DISPLAY_NAME "usredit ${PROJECT_VERSION}")
  set(CPACK_NSIS_PACKAGE_NAME "usredit")
  # The installer offers to put usredit.exe on the PATH, so that it starts
  # in whichever folder holds the user file.
  set(CPACK_NSIS_MODIFY_PATH ON)
  set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
  find_program(USREDIT_MAKENSIS makensis)
  if(USREDIT_MAKENSIS)
    set(CPACK_GENERATOR "ZIP;NSIS")
  else()
    set(CPACK_GENERATOR ZIP)
  endif()
else()
  install(TARGETS usredit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The sample user file, to try the editor on (copied to a folder of one's
  # own first), where Debian keeps a package's examples.
  install(FILES ${CMAKE_BINARY_DIR}/sample/QUIZMAR.USR
          DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # bash loads the completion only through bash-completion; the editor
  # works without it.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bash-completion)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_GENERATOR DEB)
endif()
include(CPack)
