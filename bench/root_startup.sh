#!/bin/sh
# Start-up with 99 notes and a drive root of 10,000 entries against one of 10:
# builds the program, setopt and the terminal harness when needed, then runs
# the benchmark. KIVEL_BUILD_DIR chooses the build directory (default:
# build-bench-notes).
set -e
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_build.sh"
bench_build build-bench-notes ON kivel setopt root_startup_bench
exec "$build/bench/root_startup_bench"
