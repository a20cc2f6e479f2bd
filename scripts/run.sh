#!/usr/bin/env bash
# Builds KIVEL, makes the configured copy kv (notes in C:\KIVEL\, that is
# ~/kivel unless KIVEL_DRIVE_C says otherwise) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${KIVEL_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIVEL_E2E=OFF -DKIVEL_BENCH=OFF >/dev/null
cmake --build "$build" --target kivel setopt
"$build/setopt" "$build/kivel" "$build/kv" --note-dir 'C:\KIVEL\' >/dev/null
# kv makes kivel in drive C: at its first start, open to the user alone.
mkdir -p "${KIVEL_DRIVE_C:-$HOME}"
exec "$build/kv" "$@"
