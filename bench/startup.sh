#!/bin/sh
# Start-up to the first full screen against the Configuration Notice floor.
# Builds kivel and setopt when needed. KIVEL_BUILD_DIR chooses the build
# directory (default: build-bench); KIVEL_BENCH_RUNS the number of runs.
set -e
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_build.sh"
bench_build build-bench OFF kivel setopt
exec python3 "$here/startup_bench.py" "$build/kivel" "$build/setopt"
