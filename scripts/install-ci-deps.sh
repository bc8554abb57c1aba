#!/usr/bin/env bash
# Installs what CI needs beyond the README's dependencies: clang with its
# sanitizer and libFuzzer runtimes, the 64-bit ARM cross compiler, qemu's user
# mode emulator and the ARM builds of the libraries the tests link.
# Idempotent: packages already present are left alone. Run as root.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

packages=(
  clang libclang-rt-14-dev
  g++-aarch64-linux-gnu binutils-aarch64-linux-gnu
  qemu-user
  libtinyxml2-dev:arm64
  libgtest-dev:arm64 libgmock-dev:arm64
)

export DEBIAN_FRONTEND=noninteractive
updated=0
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  echo "adding the arm64 architecture"
  dpkg --add-architecture arm64
  apt-get update -qq
  updated=1
fi

missing=()
for pkg in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "installing: ${missing[*]}"
  if [ "$updated" -eq 0 ]; then
    apt-get update -qq
  fi
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
