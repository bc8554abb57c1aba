#!/usr/bin/env bash
# Installs what CI needs beyond the README's dependencies: clang with its
# sanitizer and libFuzzer runtimes, llvm-14's llvm-profdata and llvm-cov for
# the fuzz corpora's coverage, the 64-bit ARM cross compiler, qemu's user
# mode emulator, the ARM builds of the libraries the tests link, Chromium
# for the tests that render the report (skipped where it is missing),
# node with the browser tests' driver, playwright-core, from npm at the
# version tests/browser/package-lock.json pins, and Slurm with munge for the
# test clusters of the slurm stage (scripts/slurm-local.sh and
# scripts/slurm-cluster.sh start them; the packages' own services stay
# unused), with iproute2 (ip netns, ss) and util-linux (unshare, nsenter).
# Idempotent: packages already present are left alone. Run as root.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
packages=(
  clang libclang-rt-14-dev llvm-14 clang-format python3
  g++-aarch64-linux-gnu binutils-aarch64-linux-gnu
  qemu-user
  chromium
  slurm-wlm munge iproute2 util-linux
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
  # dpkg has no lock timeout of its own: wait while another install holds it.
  for _ in $(seq 1 "${VIMORATAG_APT_LOCK_WAIT:-600}"); do
    dpkg --add-architecture arm64 2> /dev/null && break
    sleep 1
  done
  dpkg --print-foreign-architectures | grep -qx arm64 || dpkg --add-architecture arm64
fi

# Node.js and npm from Debian where the machine has no npm of its own: a
# machine may carry another Node.js build whose package bundles npm and
# conflicts with Debian's npm package.
if ! command -v npm > /dev/null 2>&1; then
  packages+=(nodejs npm)
fi

"$root/scripts/install-deps.sh" "${packages[@]}"

echo "installing the browser tests' driver (tests/browser)"
npm ci --prefix "$root/tests/browser" --no-audit --no-fund
