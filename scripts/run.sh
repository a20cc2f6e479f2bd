#!/usr/bin/env bash
# Builds KIVEL (the program and setopt, no tests), makes the configured copy
# build/kv (notes in C:\KIVEL\, that is ~/kivel unless KIVEL_DRIVE_C says
# otherwise; one Esc on the menu bar asks before it ends) and starts it with
# the arguments given. It never starts kv on this source tree as its notes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${KIVEL_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKIVEL_TESTS=OFF -DKIVEL_E2E=OFF -DKIVEL_BENCH=OFF >/dev/null
cmake --build "$build" --target kivel setopt
"$build/setopt" "$build/kivel" "$build/kv" --note-dir 'C:\KIVEL\' --exit-confirm 1 >/dev/null

# The note folder C:\KIVEL\ is found in drive C: ignoring case, as kv finds
# it; a clone named ~/kivel would be it, and kv would write there.
names_dir=0
for a in "$@"; do
  case "$a" in --note-dir | --note-dir=* | /[dD]=* | [dD]=*) names_dir=1 ;; esac
done
drive_c=${KIVEL_DRIVE_C-$HOME}
if ((!names_dir)) && [ -n "$drive_c" ] && [ -d "$drive_c" ]; then
  notes=$drive_c/kivel
  for entry in "$drive_c"/*; do
    name=${entry##*/}
    [ "${name,,}" != kivel ] || notes=$entry
  done
  here=$(pwd -P)
  there=$(realpath -m "$notes")
  if [ "$there" = "$here" ] || [[ $there == "$here"/* ]]; then
    cat >&2 <<MSG
scripts/run.sh: the note folder of build/kv, C:\\KIVEL\\, would be $there,
which is this source tree: kv was not started, so that no note is written here.
Start it on a folder of its own:
    mkdir -m 700 -p ~/kivel-notes && scripts/run.sh --note-dir ~/kivel-notes
MSG
    exit 1
  fi
fi
# kv makes kivel in drive C: at its first start, open to the user alone.
mkdir -p "${KIVEL_DRIVE_C:-$HOME}"
exec "$build/kv" "$@"
