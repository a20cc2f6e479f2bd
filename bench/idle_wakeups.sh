#!/bin/sh
# Wake-ups of the idle program in 20 s in the note display, the main menu and a pick list:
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
ninja -C "$build" kivel setopt idle_wakeups_bench >/dev/null
exec "$build/bench/idle_wakeups_bench"
