# scripts/install-deps.sh against a package manager that another install
# keeps locked: it waits a bounded time and tries again, and it fails at once
# on any other error. apt-get, dpkg-query, sudo and sleep are stand-ins here,
# so nothing on this machine is installed or locked.
source "$(dirname "$0")/common.sh"
script=$(cd "$(dirname "$0")/../.." && pwd)/scripts/install-deps.sh
bin=$tmp/bin
mkdir "$bin"
# Every package looks missing.
printf '#!/bin/sh\nexit 1\n' >"$bin/dpkg-query"
printf '#!/bin/sh\nexec "$@"\n' >"$bin/sudo"
printf '#!/bin/sh\necho "sleep $*" >>"$CALLS"\n' >"$bin/sleep"
# apt-get: the first $LOCKED calls meet the lock; with $OTHER set, install fails
# for another reason.
cat >"$bin/apt-get" <<'STUB'
#!/bin/sh
echo "apt-get $*" >>"$CALLS"
n=$(grep -c '^apt-get' "$CALLS")
if [ "$n" -le "$LOCKED" ]; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 3079 (apt-get)" >&2
  exit 100
fi
case "$*" in *" install "*) [ -n "$OTHER" ] && { echo "E: Unable to locate package $OTHER" >&2; exit 100; } ;; esac
exit 0
STUB
chmod +x "$bin"/*

# LOCKED OTHER | exit status | apt-get calls | pauses | text in the output
cases=(
  "0||0|2|0|"
  "2||0|4|2|trying again"
  "99||1|3|2|stayed locked"
  "0|nosuch|1|2|0|Unable to locate package nosuch"
)
for c in "${cases[@]}"; do
  IFS='|' read -r locked other want_rc want_calls want_pauses want_text <<<"$c"
  calls=$tmp/calls
  : >"$calls"
  rc=0
  out=$(CALLS=$calls LOCKED=$locked OTHER=$other PATH="$bin:$PATH" bash "$script" 2>&1) || rc=$?
  what="locked $locked times, other error '${other}'"
  [ "$rc" = "$want_rc" ] || fail "$what: exit $rc, not $want_rc; output:
$out"
  n=$(grep -c '^apt-get' "$calls" || true)
  [ "$n" = "$want_calls" ] || fail "$what: $n apt-get calls, not $want_calls:
$(cat "$calls")"
  n=$(grep -c '^sleep' "$calls" || true)
  [ "$n" = "$want_pauses" ] || fail "$what: $n pauses, not $want_pauses:
$(cat "$calls")"
  ! grep '^apt-get' "$calls" | grep -v -q -- '-o DPkg::Lock::Timeout=[1-9]' ||
    fail "$what: an apt-get call without a lock timeout:
$(cat "$calls")"
  [ -z "$want_text" ] || grep -qF -- "$want_text" <<<"$out" || fail "$what: the output lacks '$want_text':
$out"
done
echo "install-deps: waits for a locked package manager, and gives up in bounded tries"
