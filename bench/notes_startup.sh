#!/bin/sh
# Start-up with a crowded note directory against an empty one: builds the
# program, setopt and the terminal harness when needed, then runs the
# benchmark. KIVEL_BUILD_DIR chooses the build directory (default:
# build-bench-notes).
set -e
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_build.sh"
bench_build build-bench-notes ON kivel setopt notes_startup_bench
exec "$build/bench/notes_startup_bench"
