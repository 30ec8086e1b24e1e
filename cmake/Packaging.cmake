# The Debian package: cpack -G DEB, or the "package" workflow preset.
# tools/check-package builds it and checks it with lintian.
set(CPACK_PACKAGE_NAME usredit)
set(CPACK_PACKAGE_VENDOR "usredit developers")
set(CPACK_PACKAGE_CONTACT "usredit developers <usredit@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen editor for the Quizmar user file")
set(CPACK_PACKAGE_DESCRIPTION "usredit edits QUIZMAR.USR, the player file of the Quizmar trivia game,
one record per screen: names, dates and scores, with delete marks. Nothing is
written until a write-back is confirmed, and a write-back never leaves a
half-written file.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
