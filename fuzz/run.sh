#!/bin/sh
# Builds the fuzz targets with clang, ASan and UBSan, and runs one for a
# number of seconds.  Usage: fuzz/run.sh [seconds] [target]   (60, fuzz_dates;
# the others are fuzz_note_names, fuzz_category, fuzz_options, fuzz_decode,
# fuzz_setopt_blocks, fuzz_search, fuzz_phone, fuzz_ics and fuzz_vcard). Each
# target gets inputs as long as what it reads can be: the whole category
# file, a command line, a burst of terminal input, a phone list line past
# its 254 characters, an event or a card line past the readers' limits.
set -eu
seconds=${1:-60}
target=${2:-fuzz_dates}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DKIVEL_FUZZ=ON -DKIVEL_SANITIZE=ON -DKIVEL_E2E=OFF -DKIVEL_BENCH=OFF >/dev/null
ninja -C "$build" "$target"
case "$target" in
  fuzz_category) max_len=8464 ;;        # the code byte, the whole kivel.cat and a little past it
  fuzz_options) max_len=1024 ;;
  fuzz_setopt_blocks) max_len=4096 ;;
  fuzz_decode) max_len=256 ;;
  fuzz_search) max_len=256 ;;           # expressions past their limits, several texts
  fuzz_phone) max_len=600 ;;            # lines past the 254 characters read at a time
  fuzz_ics) max_len=270000 ;;           # an event past its 256 KiB
  fuzz_vcard) max_len=70000 ;;          # a property past its 64 KiB
  *) max_len=64 ;;                      # typed dates, note names
esac
corpus="$build/corpus-$target"
mkdir -p "$corpus"
seeds="$root/fuzz/seeds-$target"
set -- "$corpus"
[ -d "$seeds" ] && set -- "$corpus" "$seeds"
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  "$build/fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" -print_final_stats=1 "$@"
