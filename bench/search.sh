#!/bin/sh
# The note search and the phone list search against grep -ci of the same
# term over the same files: builds the program, setopt and the terminal
# harness when needed, then runs the benchmark. KIVEL_BUILD_DIR chooses the
# build directory (default: build-bench-notes).
set -e
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_build.sh"
bench_build build-bench-notes ON kivel setopt search_bench
exec "$build/bench/search_bench"
