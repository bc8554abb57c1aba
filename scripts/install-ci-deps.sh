#!/usr/bin/env bash
# Installs what CI needs beyond the README's dependencies: clang with its
# sanitizer and libFuzzer runtimes, llvm-14's llvm-profdata and llvm-cov for
# the fuzz corpora's coverage, the 64-bit ARM cross compiler, qemu's user
# mode emulator, the ARM builds of the libraries the tests link, and Chromium
# for the test that renders the report (skipped where it is missing).
# Idempotent: packages already present are left alone. Run as root.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
packages=(
  clang libclang-rt-14-dev llvm-14 clang-format python3
  g++-aarch64-linux-gnu binutils-aarch64-linux-gnu
  qemu-user
  chromium
  libtinyxml2-dev:arm64
  libgtest-dev:arm64 libgmock-dev:arm64
  # The ARM build's Android log library, for the test of the Android
  # platform file; llvm-16's llvm-mca, for the cycle estimates of
  # bench/README.md.
  android-liblog-dev:arm64 llvm-16
)

# The arm64 packages need the architecture first; the package index is then
# refreshed by install-deps.sh, since those packages are missing.
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  echo "adding the arm64 architecture"
  dpkg --add-architecture arm64
fi

"$root/scripts/install-deps.sh" "${packages[@]}"
