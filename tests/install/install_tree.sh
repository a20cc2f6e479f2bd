# cmake --install into a fresh prefix: exactly the program, the configured
# copy, the tool and the manual pages, each working from there.
source "$(dirname "$0")/common.sh"
prefix=$tmp/prefix
"$CMAKE_COMMAND" --install "$KIVEL_BUILD" --prefix "$prefix" >"$tmp/install.log" ||
  fail "cmake --install: $(cat "$tmp/install.log")"

want=$(expected_tree bin/kivel bin/kv bin/kivel-setopt lib/kivel/kivel-ical.so \
  share/man/man1/kivel.1.gz share/man/man1/kv.1.gz share/man/man1/kivel-setopt.1.gz \
  share/doc/kivel/README share/doc/kivel/copyright share/doc/kivel/changelog.gz \
  share/doc/kivel/examples/kivel-sync.service share/doc/kivel/examples/kivel-sync.timer)
got=$(tree_of "$prefix")
[ "$got" = "$want" ] || fail "installed files differ:
$(diff <(echo "$want") <(echo "$got") || true)"
[ "$(readlink "$prefix/share/man/man1/kv.1.gz")" = kivel.1.gz ] || fail "kv.1.gz is not a link to kivel.1.gz"
for page in kivel kivel-setopt; do
  cmp -s <(gzip -dc "$prefix/share/man/man1/$page.1.gz") "$KIVEL_BUILD/man/$page.1" ||
    fail "share/man/man1/$page.1.gz is not the built page, gzipped"
done
# The sync's systemd user units are the ones systemd reads without a word.
examples=$prefix/share/doc/kivel/examples
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
for unit in kivel-sync.service kivel-sync.timer; do
  cmp -s "$examples/$unit" "$source_dir/contrib/systemd/$unit" || fail "share/doc/kivel/examples/$unit is not contrib/systemd/$unit"
done
if command -v systemd-analyze >/dev/null && command -v vdirsyncer >/dev/null; then
  out=$(cd "$examples" && XDG_RUNTIME_DIR=$tmp systemd-analyze --user verify ./kivel-sync.service ./kivel-sync.timer 2>&1) ||
    fail "systemd-analyze verify: $out"
  [ -z "$out" ] || fail "systemd-analyze verify: $out"
fi
if command -v man >/dev/null; then
  page=$(man -M "$prefix/share/man" -w kv) || fail "man -w kv finds no page under the prefix"
  [ "$page" = "$prefix/share/man/man1/kivel.1.gz" ] || fail "man -w kv: $page"   # through the link
fi
for p in kivel kv kivel-setopt; do
  [ -x "$prefix/bin/$p" ] || fail "bin/$p is not executable"
done

# kv carries the default note directory; kivel is the distributed program.
shown=$("$prefix/bin/kivel-setopt" --show "$prefix/bin/kv")
expect_line "the block of kv" "$shown" 'note-dir = "C:\KIVEL\"'
expect_line "the block of kv" "$shown" 'configured = 1'
expect_line "the block of kv" "$shown" 'exit-confirm = 1'
shown=$("$prefix/bin/kivel-setopt" --show "$prefix/bin/kivel")
expect_line "the block of kivel" "$shown" 'configured = 0'
expect_line "the block of kivel" "$shown" 'note-dir = ""'
cmp -s "$KIVEL_BUILD/kivel" "$prefix/bin/kivel" || fail "bin/kivel is not the built program"

# The installed programs answer without a terminal (standard input is not one here).
out=$("$prefix/bin/kv" --version </dev/null)
[ "$out" = "kv (KIVEL) $KIVEL_VERSION
Installed note directory: C:\\KIVEL\\" ] || fail "kv --version: $out"
out=$("$prefix/bin/kivel" --version </dev/null)
expect_line "kivel --version" "$out" "kivel (KIVEL) $KIVEL_VERSION"
grep -q '^Not configured' <<<"$out" || fail "kivel --version: $out"
out=$("$prefix/bin/kivel-setopt" --version)
[ "$out" = "kivel-setopt (KIVEL) $KIVEL_VERSION" ] || fail "kivel-setopt --version: $out"
out=$("$prefix/bin/kivel-setopt" --help)
expect_line "kivel-setopt --help" "$out" "usage: kivel-setopt IN OUT [options]"

# The iCalendar module is found from the installed kv, and from a copy the
# installed tool makes in a folder of the user's while kivel is on the PATH.
mkdir -p "$tmp/c" "$tmp/mine"
out=$(KIVEL_DRIVE_C=$tmp/c "$prefix/bin/kv" --export-ics </dev/null 2>&1) || fail "kv --export-ics: $out"
expect_line "kv --export-ics" "$out" "END:VCALENDAR"$'\r'
"$prefix/bin/kivel-setopt" "$prefix/bin/kivel" "$tmp/mine/kv" --note-dir 'C:\KIVEL\' >/dev/null ||
  fail "kivel-setopt could not make a copy"
out=$(PATH=$prefix/bin:$PATH KIVEL_DRIVE_C=$tmp/c "$tmp/mine/kv" --export-ics </dev/null 2>&1) ||
  fail "a copy's --export-ics: $out"
expect_line "a copy's --export-ics" "$out" "END:VCALENDAR"$'\r'

echo "installed: $(echo $got)"
