# lintian on the package built by deb_package, with the informational and
# pedantic tags shown: no tag at all but the overridden ones, and each
# override carries its reason in a comment above it.
source "$(dirname "$0")/common.sh"
command -v lintian >/dev/null || skip "lintian is not installed (scripts/install-deps.sh installs it)"
debs=("$KIVEL_BUILD"/package-test/kivel_*.deb)
[ -f "${debs[0]}" ] || fail "no package in $KIVEL_BUILD/package-test (deb_package makes it)"

# lintian's own exit status depends on its --fail-on default; the tags decide.
out=$(lintian --display-info --pedantic --display-experimental --show-overrides "${debs[0]}" 2>"$tmp/err") || true
echo "$out"
grep -v '^running with root privileges' "$tmp/err" >&2 || true
tags=$(grep -E '^[EWIPX]: ' <<<"$out" || true)
[ -z "$tags" ] || fail "lintian tags on ${debs[0]##*/}:
$tags"
grep -q '^O: ' <<<"$out" || fail "lintian showed no override: were the overrides installed?"

# A comment line above every group of overrides: the reason for each.
overrides=$(dirname "$0")/../../cmake/debian/lintian-overrides
awk '/^#/ {reason = 1; next}
     /^[[:space:]]*$/ {reason = 0; next}
     !reason {print FILENAME ":" FNR ": an override without a reason: " $0; bad = 1}
     END {exit bad}' "$overrides" >&2 || fail "every override needs its reason"
