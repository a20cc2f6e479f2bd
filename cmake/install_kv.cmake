# Install step after kivel and kivel-setopt: with --strip (cpack strips
# too), both lose their symbols and the compiler's comments and notes, as
# the Debian tools strip a program; then kv, the copy of the installed
# kivel configured for the default note directory and to ask before it ends
# (one Esc on the menu bar means "back" to a Linux user; as scripts/run.sh
# makes build/kv), and the manual page under the name kv.1.
set(bin "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${KIVEL_BINDIR}")
set(man1 "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${KIVEL_MANDIR}/man1")

if(CMAKE_INSTALL_DO_STRIP AND KIVEL_STRIP)
  foreach(file "${bin}/kivel" "${bin}/kivel-setopt" "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${KIVEL_MODULE}")
    execute_process(
      COMMAND "${KIVEL_STRIP}" --remove-section=.comment --remove-section=.note "${file}"
      RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "strip failed on ${file} (${result})")
    endif()
  endforeach()
endif()

message(STATUS "Installing: ${bin}/kv")
execute_process(
  COMMAND "${KIVEL_SETOPT}" "${bin}/kivel" "${bin}/kv" --note-dir "${KIVEL_DEFAULT_NOTE_DIR}" --exit-confirm 1
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "setopt could not make ${bin}/kv (${result})")
endif()

message(STATUS "Installing: ${man1}/kv.1.gz")
file(CREATE_LINK kivel.1.gz "${man1}/kv.1.gz" SYMBOLIC)

list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${bin}/kv" "${man1}/kv.1.gz")
