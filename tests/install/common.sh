# Shared by the install tests: a temporary directory removed at the end, and
# checks that stop the test with a message.
set -euo pipefail
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kivel-install-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# What the tools under test keep in a home (caches, history) or leave in a
# temporary folder (lintian does) stays in ours.
export HOME=$tmp/home HISTFILE=$tmp/home/.bash_history TMPDIR=$tmp/tmp
mkdir "$HOME" "$TMPDIR"

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "skipped: $*"; exit 77; }

# expect_line WHAT TEXT LINE: TEXT holds LINE as a whole line.
expect_line() {
  grep -qxF -- "$3" <<<"$2" || fail "$1 lacks the line '$3'; it was:
$2"
}

# The sorted list of files and links under a directory, relative to it.
tree_of() { (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort); }

expected_tree() {
  printf '%s\n' "$@" | LC_ALL=C sort
}
