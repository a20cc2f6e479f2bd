#!/bin/sh
# Builds the fuzz targets with clang, ASan and UBSan, and runs one for a
# number of seconds.  Usage: fuzz/run.sh [seconds] [target]   (60, fuzz_dates;
# the others are fuzz_category and fuzz_note_names)
set -eu
seconds=${1:-60}
target=${2:-fuzz_dates}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DKIVEL_FUZZ=ON -DKIVEL_SANITIZE=ON -DKIVEL_E2E=OFF -DKIVEL_BENCH=OFF >/dev/null
ninja -C "$build" "$target"
corpus="$build/corpus-$target"
mkdir -p "$corpus"
seeds="$root/fuzz/seeds-$target"
set -- "$corpus"
[ -d "$seeds" ] && set -- "$corpus" "$seeds"
# Longer inputs where they matter; the last -max_len given is the one used.
[ "$target" = fuzz_search ] && set -- "$@" -max_len=256   # expressions past their limits, several texts
[ "$target" = fuzz_phone ] && set -- "$@" -max_len=600    # lines past the 254 characters read at a time
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  "$build/fuzz/$target" -max_total_time="$seconds" -max_len=64 -print_final_stats=1 "$@"
