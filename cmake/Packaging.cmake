# The Debian package: cpack -G DEB, or the "package" workflow preset.
# tools/check-package builds it and checks it with lintian.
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
file from a good export. A bash completion is included.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
