#!/bin/sh
# Start-up to the first full screen against the Configuration Notice and
# against a minimal ncursesw program; peak memory at the menu against that
# program's. Builds kivel, setopt and the floor program when needed. KIVEL_BUILD_DIR chooses the build
# directory (default: build-bench); KIVEL_BENCH_RUNS the number of runs.
set -e
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_build.sh"
bench_build build-bench OFF kivel setopt startup_floor
exec python3 "$here/startup_bench.py" "$build/kivel" "$build/setopt" "$build/bench/startup_floor"
