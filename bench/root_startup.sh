#!/bin/sh
# Start-up with 99 notes and a drive root of 10,000 entries against one of 10:
# builds the program, setopt and the terminal harness when needed, then runs
# the benchmark. KIVEL_BUILD_DIR chooses the build directory (default:
# build-bench-notes).
set -e
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=${KIVEL_BUILD_DIR:-$repo/build-bench-notes}
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIVEL_E2E=ON >/dev/null
fi
ninja -C "$build" kivel setopt root_startup_bench >/dev/null
exec "$build/bench/root_startup_bench"
