# Install step after kivel and kivel-setopt: kv, the copy of the installed
# kivel configured for the default note directory (as scripts/run.sh makes
# build/kv), and the manual page under the name kv.1.
set(bin "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${KIVEL_BINDIR}")
set(man1 "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${KIVEL_MANDIR}/man1")

if(CMAKE_INSTALL_DO_STRIP AND KIVEL_STRIP)
  execute_process(COMMAND "${KIVEL_STRIP}" "${bin}/kivel-setopt")
endif()

message(STATUS "Installing: ${bin}/kv")
execute_process(
  COMMAND "${KIVEL_SETOPT}" "${bin}/kivel" "${bin}/kv" --note-dir "${KIVEL_DEFAULT_NOTE_DIR}"
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "setopt could not make ${bin}/kv (${result})")
endif()

message(STATUS "Installing: ${man1}/kv.1")
file(CREATE_LINK kivel.1 "${man1}/kv.1" SYMBOLIC)

list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${bin}/kv" "${man1}/kv.1")
