#!/bin/sh
# Wake-ups of the idle program in 20 s in the note display, the main menu and a pick list:
# builds the program, setopt and the terminal harness when needed, then runs
# the benchmark. KIVEL_BUILD_DIR chooses the build directory (default:
# build-bench-notes).
set -e
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_build.sh"
bench_build build-bench-notes ON kivel setopt idle_wakeups_bench
exec "$build/bench/idle_wakeups_bench"
