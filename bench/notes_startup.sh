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
ninja -C "$build" kivel setopt notes_startup_bench >/dev/null
exec "$build/bench/notes_startup_bench"
