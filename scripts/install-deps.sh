#!/usr/bin/env bash
# Installs what building, testing and checking maps need, on Debian, as root.
# Only packages that are missing are installed.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  zlib1g-dev libpng-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev time strace
  clang libclang-rt-14-dev
  nodejs
  qt6-base-dev fonts-dejavu-extra xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# A machine may already have Node.js from elsewhere; mapcheck needs 18 or newer.
if command -v node >/dev/null 2>&1; then
  missing=("${missing[@]/nodejs/}")
fi
missing=($(printf '%s\n' "${missing[@]}" | grep -v '^$' || true))

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
