#!/bin/sh
# Builds the fuzz targets with clang, ASan and UBSan, and runs one for a
# number of seconds.  Usage: fuzz/run.sh [seconds] [target]   (60, fuzz_dates;
# the others are fuzz_note_names, fuzz_category, fuzz_options, fuzz_decode,
# fuzz_setopt_blocks, fuzz_search and fuzz_phone; KIVEL_FUZZ_BUILD names the
# build folder, build-fuzz by default). Each target gets inputs as
# long as what it reads can be: the whole category file, a command line, a
# burst of terminal input, a phone list line past its 254 characters.
set -eu
seconds=${1:-60}
target=${2:-fuzz_dates}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KIVEL_FUZZ_BUILD:-"$root/build-fuzz"}
# Runs for several targets at once share the build folder: its configure
# and build take turns (a lock held on a file inside it).
mkdir -p "$build"
(
  flock 9
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
    -DKIVEL_FUZZ=ON -DKIVEL_SANITIZE=ON -DKIVEL_E2E=OFF -DKIVEL_BENCH=OFF >/dev/null
  ninja -C "$build" "$target"
) 9>"$build/.run-lock"
case "$target" in
  fuzz_category) max_len=8464 ;;        # the code byte, the whole kivel.cat and a little past it
  fuzz_options) max_len=1024 ;;
  fuzz_setopt_blocks) max_len=4096 ;;
  fuzz_decode) max_len=256 ;;
  fuzz_search) max_len=256 ;;           # expressions past their limits, several texts
  fuzz_phone) max_len=600 ;;            # lines past the 254 characters read at a time
  *) max_len=64 ;;                      # typed dates, note names
esac
corpus="$build/corpus-$target"
mkdir -p "$corpus"
seeds="$root/fuzz/seeds-$target"
set -- "$corpus"
[ -d "$seeds" ] && set -- "$corpus" "$seeds"
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  "$build/fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" -print_final_stats=1 "$@"
