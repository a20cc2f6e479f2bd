#!/bin/sh
# Start-up with a crowded note directory against an empty one: builds the
# program, setopt and the terminal harness when needed, then runs the
# benchmark. KIVEL_BUILD_DIR chooses the build directory (default:
# build-bench-notes).
set -e
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=${KIVEL_BUILD_DIR:-$repo/build-bench-notes}
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIVEL_E2E=ON >/dev/null
fi
ninja -C "$build" kivel setopt e2e_harness >/dev/null
bin="$build/notes_startup_bench"
if [ ! -x "$bin" ] || [ "$here/notes_startup.cpp" -nt "$bin" ] ||
   [ "$build/tests/e2e/libe2e_harness.a" -nt "$bin" ]; then
    ${CXX:-c++} -std=c++20 -O2 -Wall -Wextra -I"$repo/tests/e2e" "$here/notes_startup.cpp" \
        "$build/tests/e2e/libe2e_harness.a" $(pkg-config --libs vterm) -lutil -o "$bin"
fi
exec "$bin"
