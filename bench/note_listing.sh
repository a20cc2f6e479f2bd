#!/usr/bin/env bash
# "kv --today" over 99 notes among 10,000 files, against `ls -f` of the same
# directory in the same run: the best of 20 runs of each, and their ratio.
# KIVEL_BUILD_DIR chooses the build directory (default: build-bench).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_build.sh"
bench_build build-bench OFF kivel setopt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c/notes"
"$build/setopt" "$build/kivel" "$work/kv" --note-dir 'C:\NOTES\' >/dev/null
today=$(date +%m%d%y)
cd "$work/c/notes"
# 99 categories AA, AB, ... DU with one note each for today.
awk -v today="$today" 'BEGIN { for (i = 0; i < 99; i++) {
    name = sprintf("%c%c%s.NT1", 65 + int(i / 26), 65 + i % 26, today)
    printf "note %d of today\r\n...\r\n", i > name } }'
for i in $(seq 1 9901); do : > "other$i.txt"; done
count=$(ls -f | wc -l)
set +e
kv_us=$(KIVEL_DRIVE_C="$work/c" bench_best 20 "$work/kv" --today)
ls_us=$(bench_best 20 ls -f "$work/c/notes")
printf 'files %d, notes today %s\n' "$count" "$(KIVEL_DRIVE_C="$work/c" "$work/kv" --today | grep -c '^Category')"
printf 'kv --today %d us, ls -f %d us, ratio %.1f\n' "$kv_us" "$ls_us" "$(echo "$kv_us / $ls_us" | bc -l)"
