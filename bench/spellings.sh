#!/bin/sh
# Names in another case than the host spells them, against their exact
# spelling: builds the program, setopt and the terminal harness when
# needed, then runs the benchmark. KIVEL_BUILD_DIR chooses the build
# directory (default: build-bench-notes).
set -e
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_build.sh"
bench_build build-bench-notes ON kivel setopt spellings_bench
exec "$build/bench/spellings_bench"
