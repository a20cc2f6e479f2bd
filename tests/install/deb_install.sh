# The package built by deb_package installs with dpkg on this machine, and
# kv --version runs from it; it is removed again afterwards.
source "$(dirname "$0")/common.sh"
command -v dpkg >/dev/null || skip "dpkg is not installed: not a Debian system"
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root (run the tests as root to include it)"
if dpkg-query -W -f='${Status}' kivel 2>/dev/null | grep -q 'install ok installed'; then
  skip "a kivel package is already installed here; the test would replace it"
fi
debs=("$KIVEL_BUILD"/package-test/kivel_*.deb)
[ -f "${debs[0]}" ] || fail "no package in $KIVEL_BUILD/package-test (deb_package makes it)"
trap 'dpkg --remove kivel >/dev/null 2>&1 || true; rm -rf "$tmp"' EXIT

dpkg --install "${debs[0]}" >"$tmp/dpkg.log" 2>&1 || fail "dpkg --install: $(cat "$tmp/dpkg.log")"
out=$(/usr/bin/kv --version </dev/null)
echo "$out"
[ "$out" = "kv (KIVEL) $KIVEL_VERSION
Installed note directory: C:\\KIVEL\\" ] || fail "/usr/bin/kv --version: $out"
out=$(/usr/bin/kivel --help </dev/null)
grep -q '^Usage: kivel ' <<<"$out" || fail "/usr/bin/kivel --help: $out"
out=$(/usr/bin/kivel-setopt --version)
[ "$out" = "kivel-setopt (KIVEL) $KIVEL_VERSION" ] || fail "/usr/bin/kivel-setopt --version: $out"
listed=$(dpkg --listfiles kivel)
for f in /usr/bin/kv /usr/share/man/man1/kv.1.gz /usr/share/doc/kivel/copyright; do
  grep -qxF "$f" <<<"$listed" || fail "dpkg --listfiles kivel lacks $f"
done

dpkg --remove kivel >"$tmp/dpkg.log" 2>&1 || fail "dpkg --remove: $(cat "$tmp/dpkg.log")"
[ ! -e /usr/bin/kv ] || fail "/usr/bin/kv is still there after dpkg --remove"
