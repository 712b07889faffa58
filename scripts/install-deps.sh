#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing TAVRO need.
# As root the missing ones are installed with apt-get; otherwise the command
# to run is printed and the script fails, so `make` stops before building.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libncurses-dev zlib1g-dev libarchive-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  tmux zip unzip p7zip-full python3 clang-format
  libarchive-tools gcab jlha-utils arj
  groff-base man-db mandoc lintian bash-completion dpkg-dev debhelper file gzip binutils
  clang libclang-rt-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # Another apt or dpkg at work (an unattended upgrade, a second make) holds
  # the package lock: wait for it, up to five minutes, rather than fail.
  wait_for_lock=(-o DPkg::Lock::Timeout=300)
  apt-get "${wait_for_lock[@]}" update -qq
  apt-get "${wait_for_lock[@]}" install -y -qq "${missing[@]}"
else
  echo "TAVRO needs these Debian packages: ${missing[*]}" >&2
  echo "Install them with:  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
