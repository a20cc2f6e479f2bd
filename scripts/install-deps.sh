#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
pkgs=(g++ clang cmake ninja-build pkg-config libncurses-dev libgtest-dev
      libvterm-dev faketime libclang-rt-dev tmux
      mandoc man-db dpkg-dev    # manual page lint and rendering; cpack -G DEB
      libical-dev calcurse abook)   # iCalendar; the organiser and address book the exchange tests run
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  # Another installer may hold the dpkg lock for a while: wait for it.
  for try in $(seq 1 30); do
    if $sudo_cmd apt-get update -qq &&
       DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null; then
      break
    fi
    [ "$try" -lt 30 ] || exit 1
    echo "apt-get failed (the dpkg lock may be held); trying again in 10 s"
    sleep 10
  done
fi
