#!/usr/bin/env bash
# Builds everything and runs every test (unit, terminal end-to-end, fuzz smoke).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Absolute, because the terminal tests read it too, from inside the build.
build=$(realpath -m "${KIVEL_BUILD_DIR:-build}")
export KIVEL_BUILD_DIR="$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 300
