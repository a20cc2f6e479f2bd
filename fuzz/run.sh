#!/bin/sh
# Builds the fuzz targets with clang, ASan and UBSan, and runs one for a
# number of seconds.  Usage: fuzz/run.sh [seconds] [target]   (60, and the
# first target of fuzz/targets, which lists them all with the longest input
# each is given); fuzz/run.sh --list prints the targets' names.
# KIVEL_FUZZ_BUILD names the build folder, build-fuzz by default.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
list="$root/fuzz/targets"
if [ "${1:-}" = "--list" ]; then
  awk '!/^#/ && NF { print $1 }' "$list"
  exit 0
fi
seconds=${1:-60}
target=${2:-$(awk '!/^#/ && NF { print $1; exit }' "$list")}
max_len=$(awk -v t="$target" '!/^#/ && $1 == t { print $3 }' "$list")
if [ -z "$max_len" ]; then
  echo "fuzz/run.sh: $target is not in fuzz/targets" >&2
  exit 2
fi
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
corpus="$build/corpus-$target"
mkdir -p "$corpus"
seeds="$root/fuzz/seeds-$target"
set -- "$corpus"
[ -d "$seeds" ] && set -- "$corpus" "$seeds"
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  "$build/fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" -print_final_stats=1 "$@"
