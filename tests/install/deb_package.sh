# cpack -G DEB from the build tree: the package depends on ncursesw and holds
# the installed files under /usr. Left in <build>/package-test for deb_install.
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
[ "$(dpkg-deb --field "$deb" Package)" = kivel ] || fail "Package is not kivel"
[ "$(dpkg-deb --field "$deb" Version)" = "$KIVEL_VERSION" ] || fail "Version is not $KIVEL_VERSION"

contents=$(dpkg-deb --contents "$deb")
echo "$contents"
files=$(awk '$1 !~ /^d/ {print $6}' <<<"$contents" | sed 's|^\./||' | LC_ALL=C sort)
want=$(expected_tree usr/bin/kivel usr/bin/kv usr/bin/kivel-setopt \
  usr/share/man/man1/kivel.1 usr/share/man/man1/kv.1 usr/share/man/man1/kivel-setopt.1)
[ "$files" = "$want" ] || fail "package files differ:
$(diff <(echo "$want") <(echo "$files") || true)"
grep -q 'usr/share/man/man1/kv.1 -> kivel.1' <<<"$contents" || fail "kv.1 is not a link to kivel.1"

# kv in the package is configured, kivel is not.
mkdir "$tmp/x" && dpkg-deb --extract "$deb" "$tmp/x"
shown=$("$KIVEL_BUILD/setopt" --show "$tmp/x/usr/bin/kv")
expect_line "the packaged kv" "$shown" 'note-dir = "C:\KIVEL\"'
shown=$("$KIVEL_BUILD/setopt" --show "$tmp/x/usr/bin/kivel")
expect_line "the packaged kivel" "$shown" 'configured = 0'
