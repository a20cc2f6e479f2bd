# Installing KIVEL as a Linux program: the distributed kivel, the copy kv
# configured for C:\KIVEL\, the tool as kivel-setopt (the name setopt is a
# zsh builtin) and the manual pages; and a Debian package of the same files.
include(GNUInstallDirs)

# The note directory of kv; the program makes it when missing (frame.h).
set(KIVEL_DEFAULT_NOTE_DIR [[C:\KIVEL\]])

foreach(page kivel.1 kivel-setopt.1)
  configure_file(man/${page}.in man/${page} @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

install(TARGETS kivel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS $<TARGET_FILE:setopt> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME kivel-setopt)
# kv and kv.1 are made from what was just installed (a stripped kivel gives a
# stripped kv).
install(CODE "
  set(KIVEL_SETOPT [[$<TARGET_FILE:setopt>]])
  set(KIVEL_STRIP [[${CMAKE_STRIP}]])
  set(KIVEL_BINDIR [[${CMAKE_INSTALL_BINDIR}]])
  set(KIVEL_MANDIR [[${CMAKE_INSTALL_MANDIR}]])
  set(KIVEL_DEFAULT_NOTE_DIR [[${KIVEL_DEFAULT_NOTE_DIR}]])")
install(SCRIPT cmake/install_kv.cmake)

# cpack -G DEB in the build directory: kivel_<version>_<arch>.deb, the same
# files under /usr, its library dependencies (ncursesw among them) found by
# dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kivel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen daily reminder system for text terminals")
set(CPACK_PACKAGE_DESCRIPTION "KIVEL keeps reminder notes filed by date, priority and category,
shows the notes due today at start and leads to every command through a
pull-down menu bar: categories, notes, search, a month calendar, a phone
list with modem dialling, an external editor and printing.")
set(KIVEL_PACKAGE_MAINTAINER "The KIVEL project <kivel@example.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KIVEL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
