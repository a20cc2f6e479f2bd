# The hardening flags Debian builds its packages with (dpkg-buildflags with
# hardening=+all): fortified libc calls, the strong stack protector, format
# checks, full RELRO with immediate binding, and position-independent
# executables. The sanitizer and fuzz builds go without: ASan brings its own
# checks and fortify would hide calls from it.
if(KIVEL_HARDEN AND NOT KIVEL_SANITIZE AND NOT KIVEL_FUZZ)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  # Fortify works only with the optimiser on, so not in a Debug build.
  add_compile_options(
    "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
    -fstack-protector-strong -Wformat -Werror=format-security -Wdate-time)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
