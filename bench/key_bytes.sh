#!/bin/sh
# Bytes written per key against the cells it changes: builds the program,
# setopt and the terminal harness when needed, then runs the benchmark. KIVEL_BUILD_DIR chooses the build
# directory (default: build-bench-notes).
set -e
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_build.sh"
bench_build build-bench-notes ON kivel setopt key_bytes_bench
exec "$build/bench/key_bytes_bench"
