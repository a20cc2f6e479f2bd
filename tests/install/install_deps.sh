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

# Which packages are asked for: building and running need the compiler,
# cmake, ninja, pkg-config and the two libraries; the test tools come with
# --tests alone. dpkg-query knows the packages listed in $INSTALLED.
cat >"$bin/dpkg-query" <<'STUB'
#!/bin/sh
for p in $INSTALLED; do [ "$p" = "$3" ] && { echo "install ok installed"; exit 0; }; done
exit 1
STUB
chmod +x "$bin/dpkg-query"
build_pkgs="g++ cmake ninja-build pkg-config libncurses-dev libical-dev"
asked() { sed -n 's/^apt-get .* install -y -qq //p' "$calls"; }
# ARGS | INSTALLED | the packages asked for (empty: no apt-get call at all)
cases=(
  "|$build_pkgs|"
  "||$build_pkgs"
  "|g++ cmake|ninja-build pkg-config libncurses-dev libical-dev"
  "--tests|$build_pkgs clang clang-format libgtest-dev libvterm-dev faketime libclang-rt-dev tmux mandoc man-db dpkg-dev lintian file zsh fish calcurse abook khal khard radicale|vdirsyncer"
)
for c in "${cases[@]}"; do
  IFS='|' read -r args installed want <<<"$c"
  : >"$calls"
  out=$(CALLS=$calls LOCKED=0 OTHER= INSTALLED=$installed PATH="$bin:$PATH" bash "$script" $args 2>&1) ||
    fail "install-deps $args with '$installed' installed: $out"
  [ "$(asked)" = "$want" ] || fail "install-deps $args with '$installed' installed asked for '$(asked)', not '$want'"
  [ -n "$want" ] || [ ! -s "$calls" ] || fail "install-deps $args with all installed still called: $(cat "$calls")"
done
# --tests asks for every test tool on a machine with only the build tools.
: >"$calls"
CALLS=$calls LOCKED=0 OTHER= INSTALLED=$build_pkgs PATH="$bin:$PATH" bash "$script" --tests >/dev/null 2>&1
for p in libgtest-dev libvterm-dev faketime lintian calcurse abook khal khard radicale vdirsyncer; do
  grep -qw -- "$p" <<<"$(asked)" || fail "install-deps --tests does not ask for $p: $(asked)"
done

# Not root and without sudo: it names what is missing and how to install it,
# and calls nothing; with all it needs it asks nobody.
plain=$tmp/plain
mkdir "$plain"
for tool in grep env; do ln -s "$(command -v $tool)" "$plain/$tool"; done
for tool in dpkg-query apt-get sleep; do ln -s "$bin/$tool" "$plain/$tool"; done
printf '#!/bin/sh\necho 1000\n' >"$plain/id"
chmod +x "$plain/id"
: >"$calls"
rc=0
out=$(CALLS=$calls LOCKED=0 OTHER= INSTALLED="g++" PATH=$plain "$BASH" "$script" 2>&1) || rc=$?
[ "$rc" = 1 ] || fail "without root or sudo: exit $rc, not 1: $out"
grep -qF "needs root" <<<"$out" && grep -qF "apt-get install cmake" <<<"$out" ||
  fail "without root or sudo, the message does not say what to install and how: $out"
[ ! -s "$calls" ] || fail "without root or sudo it still called: $(cat "$calls")"
out=$(CALLS=$calls LOCKED=0 OTHER= INSTALLED=$build_pkgs PATH=$plain "$BASH" "$script" 2>&1) ||
  fail "without sudo but with every build package: $out"

# scripts/run.sh on a machine with the build tools alone: it asks for no
# package, configures without the tests, makes kv to ask before it ends and
# starts it. cmake, setopt and kv are stand-ins that say how they were run.
cat >"$bin/cmake" <<'STUB'
#!/bin/sh
echo "cmake $*" >>"$CALLS"
[ "$1" != --build ] || cp "$STUBS/setopt" "$2/setopt"
STUB
mkdir "$tmp/stubs"
cat >"$tmp/stubs/setopt" <<'STUB'
#!/bin/sh
echo "setopt $*" >>"$CALLS"
printf '#!/bin/sh\necho "kv $*" >>"$CALLS"\n' >"$2"
chmod +x "$2"
STUB
chmod +x "$tmp/stubs/setopt"
chmod +x "$bin/cmake"
repo=$(cd "$(dirname "$0")/../.." && pwd -P)
run() {   # HOME ARGS...: run.sh's output; its status in $rc
  local home=$1; shift
  : >"$calls"
  mkdir -p "$home" "$tmp/run-build"
  rc=0
  out=$(CALLS=$calls STUBS=$tmp/stubs LOCKED=0 OTHER= INSTALLED=$build_pkgs HOME=$home KIVEL_BUILD_DIR=$tmp/run-build \
        PATH="$bin:$PATH" bash "$repo/scripts/run.sh" "$@" 2>&1) || rc=$?
}
run "$tmp/user" --version
[ "$rc" = 0 ] || fail "run.sh: exit $rc: $out"
! grep -q '^apt-get' "$calls" || fail "run.sh with the build tools there asked apt-get: $(cat "$calls")"
grep -q '^cmake -S .*-DKIVEL_TESTS=OFF' "$calls" || fail "run.sh configures with the tests: $(cat "$calls")"
grep -q "^setopt .* --note-dir C:\\\\KIVEL\\\\ --exit-confirm 1" "$calls" || fail "run.sh's kv does not ask before it ends: $(cat "$calls")"
grep -qx 'kv --version' "$calls" || fail "run.sh did not start kv with its arguments: $(cat "$calls")"

# A clone that is the note folder C:\KIVEL\ (found ignoring case): run.sh
# says so, names --note-dir, and starts nothing; with --note-dir it starts.
mkdir -p "$tmp/cloner"
ln -s "$repo" "$tmp/cloner/Kivel"
run "$tmp/cloner"
[ "$rc" = 1 ] || fail "run.sh with the clone as its note folder: exit $rc: $out"
grep -qF -- "--note-dir" <<<"$out" && grep -qF "source tree" <<<"$out" || fail "run.sh's refusal: $out"
! grep -q '^kv' "$calls" || fail "run.sh started kv on its own source tree"
run "$tmp/cloner" --note-dir "$tmp/notes"
[ "$rc" = 0 ] && grep -qx "kv --note-dir $tmp/notes" "$calls" || fail "run.sh --note-dir: exit $rc: $out $(cat "$calls")"
echo "install-deps asks for the build packages, the test tools with --tests, and nobody when all is there"
