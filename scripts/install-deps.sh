#!/usr/bin/env bash
# Installs the Debian packages that building and running KIVEL need, when
# missing; with --tests also those the tests need. When everything is
# there it asks for nothing (no sudo). When another install holds the
# package manager's lock, apt-get waits for it up to LOCK_WAIT seconds, and
# a lock still held after that is tried again TRIES times, a PAUSE apart: at
# most about 8 minutes in all.
set -euo pipefail
pkgs=(g++ cmake ninja-build pkg-config libncurses-dev libical-dev)
test_pkgs=(clang clang-format libgtest-dev libvterm-dev faketime libclang-rt-dev tmux
      mandoc man-db dpkg-dev   # manual page lint and rendering; cpack -G DEB
      lintian file             # the package tests
      zsh fish                 # shells System Access is tested in, beside bash and dash
      calcurse abook khal khard    # the organisers and address books the exchange tests run
      radicale vdirsyncer)         # the CalDAV/CardDAV server and the syncer the sync tests run
case "${1-}" in
  "") ;;
  --tests) pkgs+=("${test_pkgs[@]}") ;;
  *) echo "usage: scripts/install-deps.sh [--tests]" >&2; exit 2 ;;
esac
LOCK_WAIT=120 TRIES=3 PAUSE=30
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]})) || exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "install-deps: missing: ${missing[*]}" >&2
    echo "install-deps: installing them needs root; as root run: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi
# apt-get ARGS..., retried while the failure is the lock of another install.
apt_get() {
  local try out
  for ((try = 1; ; try++)); do
    if out=$("${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
               apt-get -o DPkg::Lock::Timeout="$LOCK_WAIT" "$@" 2>&1); then
      return 0
    fi
    if ! grep -Eq 'Could not get lock|Unable to acquire the dpkg|Unable to lock' <<<"$out"; then
      printf '%s\n' "$out" >&2
      return 1
    fi
    if ((try >= TRIES)); then
      printf '%s\n' "$out" >&2
      echo "install-deps: the package manager stayed locked by another install; run this again when it is done" >&2
      return 1
    fi
    echo "install-deps: another install holds the package manager's lock; trying again in ${PAUSE}s ($try of $TRIES)" >&2
    sleep "$PAUSE"
  done
}
echo "installing: ${missing[*]}"
apt_get update -qq
apt_get install -y -qq "${missing[@]}"
