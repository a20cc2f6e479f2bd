# The manual pages as built: clean under mandoc's lint and groff's warnings,
# and rendered by man -l without a complaint.
source "$(dirname "$0")/common.sh"
pages=("$KIVEL_BUILD/man/kivel.1" "$KIVEL_BUILD/man/kivel-setopt.1")
command -v mandoc >/dev/null || skip "mandoc is not installed (scripts/install-deps.sh installs it)"
for page in "${pages[@]}"; do
  [ -f "$page" ] || fail "$page was not made"
  out=$(mandoc -Tlint -W warning "$page" 2>&1) || fail "mandoc -Tlint $page: $out"
  [ -z "$out" ] || fail "mandoc -Tlint $page: $out"
  if command -v groff >/dev/null; then
    out=$(groff -wall -man -Tutf8 -z "$page" 2>&1) || fail "groff $page: $out"
    [ -z "$out" ] || fail "groff -wall $page: $out"
  fi
  if command -v man >/dev/null; then
    text=$(MANWIDTH=80 man --warnings -l "$page" 2>"$tmp/err") || fail "man -l $page: $(cat "$tmp/err")"
    [ ! -s "$tmp/err" ] || fail "man -l $page: $(cat "$tmp/err")"
    grep -q '^SYNOPSIS' <<<"$text" || fail "man -l $page shows no SYNOPSIS"
  fi
done

# Every environment setting and file the program reads is in kivel(1).
text=$(mandoc -Tascii -Owidth=200 "${pages[0]}" | sed "s/.\x08//g")
for word in KIVEL_DRIVE_L KIVEL_PRINTER KIVEL_COMn ESCDELAY kivel.cat PHONE.KVL CCMMDDYY.NTp \
            "EXIT STATUS" "kv /N" --help --version --today --list --note-dir VISUAL EDITOR \
            "kv --today"; do
  grep -qF -- "$word" <<<"$text" || fail "kivel(1) does not mention $word"
done
# Moving old notes in: the way to keep them (a copy, or a copy of the program
# with --auto-delete 0) stands before the first start, whose end deletes them.
readme="$(dirname "$0")/../../README.md"
first_line() { grep -n -m1 -E -- "$1" <<<"$2" | cut -d: -f1; }
for doc in README kivel.1; do
  if [ "$doc" = README ]; then
    section=$(sed -n '/^## Moving an old note directory in/,/^## [^M]/p' "$readme")
  else
    section=$(sed -n '/old note directory from DOS/,/^SEE ALSO/p' <<<"$text")
  fi
  keep=$(first_line '--auto-delete 0' "$section")
  start=$(first_line '^ +(~/bin/kvk|kv)$' "$section")
  [ -n "$keep" ] || fail "$doc does not say how to keep old notes when moving them in"
  [ -n "$start" ] && [ "$keep" -lt "$start" ] || fail "$doc starts the program before it says how to keep old notes"
done
echo "linted: ${pages[*]}"
