#!/usr/bin/env bash
# Two runs of fuzz/run.sh at once share one build folder: their configure
# and build steps take turns instead of racing. cmake and ninja are
# stand-ins that log when each step starts and ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kivel-fuzz-run-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/bin"
cat >"$tmp/bin/cmake" <<'EOF'
#!/bin/sh
echo "start $$" >>"$STEP_LOG"; sleep 0.4; echo "end $$" >>"$STEP_LOG"
EOF
# ninja -C BUILD TARGET: the target becomes a program that ends at once.
cat >"$tmp/bin/ninja" <<'EOF'
#!/bin/sh
echo "start $$" >>"$STEP_LOG"; sleep 0.2
mkdir -p "$2/fuzz" && printf '#!/bin/sh\necho Done\n' >"$2/fuzz/$3" && chmod +x "$2/fuzz/$3"
echo "end $$" >>"$STEP_LOG"
EOF
chmod +x "$tmp/bin/cmake" "$tmp/bin/ninja"
export STEP_LOG="$tmp/log" PATH="$tmp/bin:$PATH" KIVEL_FUZZ_BUILD="$tmp/build-fuzz"

bash "$root/fuzz/run.sh" 1 fuzz_dates >"$tmp/out1" 2>&1 &
first=$!
bash "$root/fuzz/run.sh" 1 fuzz_phone >"$tmp/out2" 2>&1 &
second=$!
wait "$first" || { cat "$tmp/out1"; exit 1; }
wait "$second" || { cat "$tmp/out2"; exit 1; }

# Four steps, each ended before the next began.
[ "$(wc -l <"$tmp/log")" -eq 8 ] || { echo "FAIL: steps:"; cat "$tmp/log"; exit 1; }
awk 'NR % 2 == 1 { if ($1 != "start") bad = 1; pid = $2 }
     NR % 2 == 0 { if ($1 != "end" || $2 != pid) bad = 1 }
     END { exit bad }' "$tmp/log" || { echo "FAIL: steps overlapped:"; cat "$tmp/log"; exit 1; }
echo "ok"
