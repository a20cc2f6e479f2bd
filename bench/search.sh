#!/bin/sh
# The note search and the phone list search against grep -ci of the same
# term over the same files: builds the benchmark when needed and runs it.
# KIVEL_BUILD_DIR chooses the build directory (default: build-bench).
set -e
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=${KIVEL_BUILD_DIR:-$repo/build-bench}
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIVEL_BENCH=ON -DKIVEL_E2E=OFF >/dev/null
fi
ninja -C "$build" search_bench >/dev/null
exec "$build/bench/search_bench"
