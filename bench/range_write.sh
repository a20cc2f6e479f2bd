#!/bin/sh
# Range of Dates into note directories of 1, 10,000 and 100,000 files:
# builds the program, setopt and the terminal harness when needed, then runs
# the benchmark. KIVEL_BUILD_DIR chooses the build directory (default:
# build-bench-notes).
set -e
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_build.sh"
bench_build build-bench-notes ON kivel setopt range_write_bench
exec "$build/bench/range_write_bench"
