# The terminal tests that start shells (System Access, job control), run with
# HOME and HISTFILE naming a home that holds a long shell history: afterwards
# every file there is as it was, byte for byte, and none was added.
set -euo pipefail
e2e_tests=$1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kivel-home-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
home=$tmp/home
mkdir -p "$home/.config"
for i in $(seq 1000); do echo "ls -l /srv/project-$i"; done >"$home/.bash_history"
printf ': 1700000000:0;make\n' >"$home/.zsh_history"
printf 'PS1="mine> "\n' >"$home/.bashrc"
# Every file with its bytes' checksum, and every folder.
state() { (cd "$home" && find . -printf '%y %p\n' | LC_ALL=C sort && find . -type f -exec sha256sum {} + | LC_ALL=C sort -k2); }
before=$(state)
rc=0
HOME=$home HISTFILE=$home/.bash_history "$e2e_tests" \
  --gtest_filter='JobControlE2E.*:OutsideE2E.SystemAccess*:OutsideE2E.Shell*' >"$tmp/log" 2>&1 || rc=$?
if [ "$rc" != 0 ]; then tail -n 40 "$tmp/log"; echo "FAIL: the shell tests themselves failed ($rc)"; exit 1; fi
grep -q '^\[  PASSED  \] [1-9]' "$tmp/log" || { cat "$tmp/log"; echo "FAIL: no shell test ran"; exit 1; }
after=$(state)
if [ "$before" != "$after" ]; then
  diff <(echo "$before") <(echo "$after") || true
  echo "FAIL: the shell tests changed the home they were started from"
  exit 1
fi
echo "the home of the user running the tests was left alone ($(grep -c . "$home/.bash_history") history lines)"
