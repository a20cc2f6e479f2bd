#!/bin/sh
# The note search and the phone list search against grep -ci of the same
# term over the same files: builds the benchmark when needed and runs it.
# KIVEL_BUILD_DIR chooses the build directory (default: build-bench).
set -e
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_build.sh"
bench_build build-bench OFF search_bench
exec "$build/bench/search_bench"
