#!/bin/sh
# Builds the directory-search benchmark when needed and runs it.
# KIVEL_BUILD_DIR chooses the build directory (default: build-bench).
set -e
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_build.sh"
bench_build build-bench OFF dir_search_bench
exec "$build/bench/dir_search_bench"
