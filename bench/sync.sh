#!/usr/bin/env bash
# "kv --sync-ics" of 10,000 notes with nothing new, against listing and
# reading the vdir's 10,000 items (cat of them all) in the same run: the
# best of 5 runs of each, and their ratio.
# KIVEL_BUILD_DIR chooses the build directory (default: build-bench).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_build.sh"
bench_build build-bench OFF kivel kivel_ical
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/notes" "$work/vdir" "$work/state"
cd "$work/notes"
# 10,000 notes in 200 categories over 50 days.
awk 'BEGIN { for (i = 0; i < 10000; i++) {
    c = i % 200; d = int(i / 200)
    name = sprintf("%c%c%02d%02d94.NT3", 65 + int(c / 26), 65 + c % 26, 1 + d % 12, 1 + int(d / 12))
    printf "note %d\r\nof the bench\r\n...\r\n", i > name; close(name) } }'
kv() { XDG_STATE_HOME="$work/state" "$build/kivel" --sync-ics "$work/vdir" --note-dir "$work/notes" >/dev/null; }
kv
# As files met long ago: their times are trusted.
find "$work/notes" "$work/vdir" -type f -exec touch -d '1 hour ago' {} +
kv
read_vdir() { cat "$work/vdir"/* >/dev/null; }
set +e
kv_us=$(bench_best 5 kv)
cat_us=$(bench_best 5 read_vdir)
printf 'notes %d, items %d: %s\n' "$(ls -f "$work/notes" | grep -c NT)" "$(ls -f "$work/vdir" | grep -c ics)" \
    "$(XDG_STATE_HOME="$work/state" "$build/kivel" --sync-ics "$work/vdir" --note-dir "$work/notes")"
printf 'kv --sync-ics %d us, cat of the items %d us, ratio %.2f\n' "$kv_us" "$cat_us" "$(echo "$kv_us / $cat_us" | bc -l)"
