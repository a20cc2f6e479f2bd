# Building the program alone (as scripts/run.sh does) configures on a
# machine without GoogleTest and libvterm; the same with the tests does not.
# Both are hidden here: GoogleTest from find_package, vterm.pc from
# pkg-config.
source "$(dirname "$0")/common.sh"
src=$(cd "$(dirname "$0")/../.." && pwd)
pc=$tmp/pkgconfig
mkdir "$pc"
for dir in $(pkg-config --variable pc_path pkg-config | tr : ' '); do
  for f in "$dir"/*.pc; do
    [ -e "$f" ] && [ ! -e "$pc/${f##*/}" ] && [[ ${f##*/} != vterm* ]] && ln -s "$f" "$pc/"
  done
done
configure() {   # TESTS: cmake's status
  PKG_CONFIG_LIBDIR=$pc PKG_CONFIG_PATH= "$CMAKE_COMMAND" -S "$src" -B "$tmp/build-$1" -G Ninja \
    -DKIVEL_TESTS="$1" -DKIVEL_E2E=OFF -DKIVEL_BENCH=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    >"$tmp/log-$1" 2>&1
}
configure OFF || fail "configuring without the tests needs a test library: $(tail -n 20 "$tmp/log-OFF")"
! configure ON || fail "with the tests on, the hidden GoogleTest was not missed: is the test still hiding it?"
echo "the program configures without GoogleTest and libvterm"
