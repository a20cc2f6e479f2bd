#!/usr/bin/env bash
# Builds everything in build/ (or $KIVEL_BUILD_DIR) and runs every ctest
# suite there: the unit tests, the terminal end-to-end tests and the install
# tests (the dependency installer, cmake --install, the README's examples,
# the manual pages, the Debian package under lintian). The options that
# decide which suites are built are set on every run, whatever the folder
# was configured with before (scripts/run.sh leaves the tests out).
# It ends by listing how many tests of each suite ran and which were
# skipped, and fails when a suite has none. The fuzz targets are not run
# here: .ci/run runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
# Absolute, because the terminal tests read it too, from inside the build.
build=$(realpath -m "${KIVEL_BUILD_DIR:-build}")
export KIVEL_BUILD_DIR="$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKIVEL_TESTS=ON -DKIVEL_E2E=ON -DKIVEL_BENCH=ON -DKIVEL_FUZZ=OFF -DKIVEL_SANITIZE=OFF >/dev/null
cmake --build "$build"
cd "$build"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
rc=0
ctest --output-on-failure -j"$(nproc)" --timeout 300 2>&1 | tee "$log" || rc=$?

echo "== scripts/test.sh ran, in $build:"
skipped=$(sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .*\*\*\*Skipped.*/\1/p' "$log")
for suite in unit e2e install; do
  names=$(ctest -N -L "^$suite\$" | sed -n 's/^ *Test *#[0-9]*: //p')
  total=$(grep -c . <<<"$names" || true)
  these=$(grep -Fxf <(echo "$names") <<<"$skipped" || true)
  line="  $suite: $total tests"
  [ -z "$these" ] || line+=", skipped: $(echo $these)"
  echo "$line"
  if ((total == 0)); then
    echo "  no $suite test was built" >&2
    rc=1
  fi
done
exit "$rc"
