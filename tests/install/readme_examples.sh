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

example "$tmp/top" 0 'cmake --install build --strip --prefix ~/.local'
# The manifest as this install wrote it: other tests install from the same
# build at the same time, and the uninstall below must remove ours alone.
cp "$build/install_manifest.txt" "$tmp/manifest"
! grep -vq "^$HOME/.local/" "$tmp/manifest" || skip "another install of the build wrote its manifest meanwhile"
for p in kivel kv kivel-setopt; do
  ! readelf -S -W "$HOME/.local/bin/$p" | grep -q '\.symtab' || fail "bin/$p is installed with its symbols"
done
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

example "$HOME" 0 "mkdir -p ~/bin && kivel-setopt \"\$(command -v kivel)\" ~/bin/kv --note-dir 'C:\\KIVEL\\' --exit-confirm 1 --mouse 1"
shown=$(kivel-setopt --show "$HOME/bin/kv")
expect_line "the copy with the mouse" "$shown" 'mouse = 1'
expect_line "the copy with the mouse" "$shown" 'exit-confirm = 1'

example "$tmp/own" 0 "build/setopt build/kivel build/kv --note-dir 'C:\\KIVEL\\' --exit-confirm 1"
example "$tmp/own" 0 'build/setopt --show build/kv'
expect_line "build/setopt --show build/kv" "$out" 'exit-confirm = 1'
example "$tmp/own" 0 'build/setopt --help'
# The phone list into abook's book and back, in the fresh account.
if command -v abook >/dev/null; then
  mkdir -p "$HOME/kivel"
  printf 'Ann Smith 555-1234 Plumber\r\n' >"$HOME/kivel/PHONE.KVL"
  example "$HOME" 0 'mkdir -p ~/.abook && kv --export-vcf > cards.vcf && abook --convert --informat vcard --infile cards.vcf --outformat abook > ~/.abook/addressbook'
  book=$(cat "$HOME/.abook/addressbook")
  expect_line "abook's book" "$book" "name=Ann Smith"
  expect_line "abook's book" "$book" "phone=555-1234"
  printf '\n[1]\nname=Bob Jones\nphone=555-9876\n' >>"$HOME/.abook/addressbook"
  example "$HOME" 0 'abook --convert --informat abook --infile ~/.abook/addressbook --outformat vcard > cards.vcf && kv --import-vcf cards.vcf'
  grep -q '^Bob Jones *555-9876' "$HOME/kivel/PHONE.KVL" || fail "the card from abook is not in the phone list: $(cat "$HOME/kivel/PHONE.KVL")"
  [ "$(grep -c 'Ann Smith' "$HOME/kivel/PHONE.KVL")" = 1 ] || fail "the card back from abook was added twice"
fi

# The uninstall takes every installed file away again.
mkdir -p "$tmp/gone/build"
cp "$tmp/manifest" "$tmp/gone/build/install_manifest.txt"
example "$tmp/gone" 0 'xargs rm < build/install_manifest.txt'
left=$(find "$HOME/.local" ! -type d)
[ -z "$left" ] || fail "files left after the uninstall: $left"
echo "README examples ran as written"
