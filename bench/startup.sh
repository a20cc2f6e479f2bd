#!/bin/sh
# Start-up to the first full screen against the Configuration Notice floor.
# Builds kivel and setopt when needed. KIVEL_BUILD_DIR chooses the build
# directory (default: build-bench); KIVEL_BENCH_RUNS the number of runs.
set -e
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=${KIVEL_BUILD_DIR:-$repo/build-bench}
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIVEL_BENCH=ON -DKIVEL_E2E=OFF >/dev/null
fi
ninja -C "$build" kivel setopt >/dev/null
exec python3 "$here/startup_bench.py" "$build/kivel" "$build/setopt"
