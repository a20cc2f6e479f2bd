#!/bin/sh
# The exchange commands against calendar and address-book programs doing
# the same work: an import of 10,000 events (over 300 days) against
# calcurse -i of the same file, an import of 10,000 cards against abook's
# vCard conversion, and the export of 1,000 and 100,000 notes against
# calcurse --export=ical of as many appointments. Builds kivel and setopt
# when needed (calcurse and abook come with scripts/install-deps.sh
# --tests). KIVEL_BUILD_DIR chooses the build directory (default:
# build-bench); KIVEL_BENCH_RUNS the number of runs.
set -e
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_build.sh"
bench_build build-bench OFF kivel setopt
exec python3 "$here/exchange_bench.py" "$build"
