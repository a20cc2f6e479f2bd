# The README's command examples, run as written by a fresh account: an empty
# HOME, no KIVEL_ settings, PATH as the README asks for. Each example is
# first found word for word in the README, so the test runs what it says.
source "$(dirname "$0")/common.sh"
readme=$(cd "$(dirname "$0")/../.." && pwd)/README.md
command -v man >/dev/null || skip "man is not installed (scripts/install-deps.sh installs man-db)"
build=$KIVEL_BUILD
# A fresh account: the empty HOME of common.sh.
for v in $(env | sed -n 's/^\(KIVEL_[A-Za-z0-9_]*\)=.*/\1/p'); do unset "$v"; done
export PATH="$HOME/.local/bin:$HOME/bin:/usr/local/bin:/usr/bin:/bin"
# "build" as the README means it: for the install, the built tree; for the
# setopt examples, a folder of the built programs, so that the build's own
# kv is left alone.
mkdir -p "$tmp/top" "$tmp/own/build"
ln -s "$build" "$tmp/top/build"
ln -s "$build/setopt" "$tmp/own/build/setopt"
cp "$build/kivel" "$tmp/own/build/kivel"

# example DIR STATUS COMMAND: COMMAND is in the README and, run in DIR, ends
# with STATUS.
example() {
  grep -qF -- "$3" "$readme" || fail "the README no longer holds: $3"
  local rc=0
  out=$(cd "$1" && bash -c "$3" 2>&1) || rc=$?
  [ "$rc" = "$2" ] || fail "'$3' ended with $rc, not $2:
$out"
}

example "$tmp/top" 0 'cmake --install build --prefix ~/.local'
example "$HOME" 0 'kv --help'
example "$HOME" 0 'kv --version'
grep -qF 'Installed note directory: C:\KIVEL\' <<<"$out" || fail "kv --version: $out"
page=$(man -w kv) || fail "man -w kv finds no page with ~/.local/bin on PATH"
[[ $page == "$HOME/.local/share/man/"* ]] || fail "man -w kv: $page"

# A copy that keeps old notes, in ~/bin, which a fresh account lacks.
example "$HOME" 0 "mkdir -p ~/bin && kivel-setopt \"\$(command -v kivel)\" ~/bin/kv --note-dir 'C:\\KIVEL\\' --auto-delete 0"
shown=$(kivel-setopt --show "$HOME/bin/kv")
expect_line "the copy in ~/bin" "$shown" 'auto-delete = 0'
expect_line "the copy in ~/bin" "$shown" 'note-dir = "C:\KIVEL\"'

example "$tmp/own" 0 "build/setopt build/kivel build/kv --note-dir 'C:\\KIVEL\\' --exit-confirm 1"
example "$tmp/own" 0 'build/setopt --show build/kv'
expect_line "build/setopt --show build/kv" "$out" 'exit-confirm = 1'
example "$tmp/own" 0 'build/setopt --help'
echo "README examples ran as written"
