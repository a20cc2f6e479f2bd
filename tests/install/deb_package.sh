# cpack -G DEB from the build tree: the package depends on ncursesw and
# libical, as the README says, and holds the installed files under /usr, its
# programs stripped and hardened. Left in <build>/package-test for
# deb_install and deb_lintian.
source "$(dirname "$0")/common.sh"
command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed: no Debian tools on this machine"
command -v dpkg-shlibdeps >/dev/null || skip "dpkg-shlibdeps is not installed (package dpkg-dev)"
out_dir=$KIVEL_BUILD/package-test
rm -rf "$out_dir"
(cd "$KIVEL_BUILD" && "$CPACK_COMMAND" -G DEB -B "$out_dir") >"$tmp/cpack.log" 2>&1 ||
  fail "cpack: $(tail -n 30 "$tmp/cpack.log")"
debs=("$out_dir"/kivel_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single kivel_*.deb in $out_dir: $(ls "$out_dir")"
deb=${debs[0]}

info=$(dpkg-deb --info "$deb")
echo "$info"
depends=$(dpkg-deb --field "$deb" Depends)
grep -Eq '(^|, )libncursesw6( |,|$)' <<<"$depends" || fail "Depends lacks libncursesw6: $depends"
grep -Eq '(^|, )libical3( |,|$)' <<<"$depends" || fail "Depends lacks libical3: $depends"
[ "$(dpkg-deb --field "$deb" Package)" = kivel ] || fail "Package is not kivel"
[ "$(dpkg-deb --field "$deb" Version)" = "$KIVEL_VERSION" ] || fail "Version is not $KIVEL_VERSION"

contents=$(dpkg-deb --contents "$deb")
echo "$contents"
files=$(awk '$1 !~ /^d/ {print $6}' <<<"$contents" | sed 's|^\./||' | LC_ALL=C sort)
want=$(expected_tree usr/bin/kivel usr/bin/kv usr/bin/kivel-setopt usr/lib/kivel/kivel-ical.so \
  usr/share/man/man1/kivel.1.gz usr/share/man/man1/kv.1.gz usr/share/man/man1/kivel-setopt.1.gz \
  usr/share/doc/kivel/README usr/share/doc/kivel/copyright usr/share/doc/kivel/changelog.gz \
  usr/share/doc/kivel/examples/kivel-sync.service usr/share/doc/kivel/examples/kivel-sync.timer \
  usr/share/lintian/overrides/kivel)
[ "$files" = "$want" ] || fail "package files differ:
$(diff <(echo "$want") <(echo "$files") || true)"
grep -q 'usr/share/man/man1/kv.1.gz -> kivel.1.gz' <<<"$contents" || fail "kv.1.gz is not a link to kivel.1.gz"

# kv in the package is configured, kivel is not.
mkdir "$tmp/x" && dpkg-deb --extract "$deb" "$tmp/x"
shown=$("$KIVEL_BUILD/setopt" --show "$tmp/x/usr/bin/kv")
expect_line "the packaged kv" "$shown" 'note-dir = "C:\KIVEL\"'
expect_line "the packaged kv" "$shown" 'exit-confirm = 1'
shown=$("$KIVEL_BUILD/setopt" --show "$tmp/x/usr/bin/kivel")
expect_line "the packaged kivel" "$shown" 'configured = 0'

# Each program as Debian builds it: a stripped position-independent
# executable, with full RELRO (the GNU_RELRO segment and immediate binding),
# the stack protector and fortified libc calls.
for p in kivel kv kivel-setopt; do
  f=$tmp/x/usr/bin/$p
  what=$(file -b "$f")
  grep -q 'pie executable' <<<"$what" || fail "usr/bin/$p is not a PIE: $what"
  grep -q ', stripped' <<<"$what" || fail "usr/bin/$p is not stripped: $what"
  sections=$(readelf -S -W "$f") segments=$(readelf -l -W "$f") dynamic=$(readelf -d -W "$f")
  ! grep -q '\.comment' <<<"$sections" || fail "usr/bin/$p keeps its .comment section"
  grep -q GNU_RELRO <<<"$segments" || fail "usr/bin/$p has no GNU_RELRO segment"
  grep -Eq 'BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || fail "usr/bin/$p is not bound at once (no BIND_NOW)"
  symbols=$(readelf --dyn-syms -W "$f")
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "usr/bin/$p calls no stack protector"
  grep -Eq '__[a-z]+_chk(@|$| )' <<<"$symbols" || fail "usr/bin/$p calls no fortified libc function"
done

# The documents: the changelog's latest entry is this version, the copyright
# is in the machine-readable format.
gzip -dc "$tmp/x/usr/share/doc/kivel/changelog.gz" >"$tmp/changelog" || fail "changelog.gz is not gzip"
if command -v dpkg-parsechangelog >/dev/null; then
  v=$(dpkg-parsechangelog -l "$tmp/changelog" -S Version) || fail "dpkg-parsechangelog: the changelog does not parse"
  [ "$v" = "$KIVEL_VERSION" ] || fail "the changelog's latest entry is $v, the package $KIVEL_VERSION"
fi
head -n1 "$tmp/x/usr/share/doc/kivel/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright is not machine-readable (no Format line)"
echo "programs: stripped PIE, RELRO, BIND_NOW, stack protector, fortify"
