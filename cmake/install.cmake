# Installing KIVEL as a Linux program: the distributed kivel, the copy kv
# configured for C:\KIVEL\, the tool as kivel-setopt (the name setopt is a
# zsh builtin), the manual pages and the documents; and a Debian package of
# the same files.
include(GNUInstallDirs)

# The note directory of kv; the program makes it when missing (frame.h).
set(KIVEL_DEFAULT_NOTE_DIR [[C:\KIVEL\]])

# Manual pages and the changelog are installed gzipped, as Debian wants them;
# -n keeps name and time out of the file, so a rebuild gives the same bytes.
find_program(KIVEL_GZIP gzip REQUIRED)
set(gzipped)
configure_file(cmake/debian/changelog changelog COPYONLY)
foreach(page kivel.1 kivel-setopt.1)
  configure_file(man/${page}.in man/${page} @ONLY)
endforeach()
foreach(file man/kivel.1 man/kivel-setopt.1 changelog)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${file})
  add_custom_command(OUTPUT ${file}.gz COMMAND ${KIVEL_GZIP} -9nkf ${file} DEPENDS ${file} VERBATIM)
  list(APPEND gzipped ${file}.gz)
endforeach()
add_custom_target(gzipped_docs ALL DEPENDS ${gzipped})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/kivel.1.gz ${CMAKE_CURRENT_BINARY_DIR}/man/kivel-setopt.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(TARGETS kivel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The iCalendar module where the program looks for it (CMakeLists.txt).
install(TARGETS kivel_ical LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/kivel)
install(PROGRAMS $<TARGET_FILE:setopt> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME kivel-setopt)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz cmake/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME README)
# The systemd user units of the README's sync set-up, to copy from.
install(FILES contrib/systemd/kivel-sync.service contrib/systemd/kivel-sync.timer
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# The lintian overrides belong to the package alone, not to an install under
# a prefix of one's own (cpack installs the component "deb" as well, below).
install(FILES cmake/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME kivel COMPONENT deb EXCLUDE_FROM_ALL)
# The binaries are stripped as the Debian tools strip them (with the notes
# and comments of the compiler), and kv and kv.1 are made from what was
# just installed (a stripped kivel gives a stripped kv).
install(CODE "
  set(KIVEL_SETOPT [[$<TARGET_FILE:setopt>]])
  set(KIVEL_STRIP [[${CMAKE_STRIP}]])
  set(KIVEL_BINDIR [[${CMAKE_INSTALL_BINDIR}]])
  set(KIVEL_MODULE [[${CMAKE_INSTALL_LIBDIR}/kivel/$<TARGET_FILE_NAME:kivel_ical>]])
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
# Without VISUAL or EDITOR the program runs sensible-editor.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "sensible-utils")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/"
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};deb;/")
include(CPack)
