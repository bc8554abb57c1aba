#!/usr/bin/env bash
# Rewrites the srcs list of Android.bp with the library sources CMake builds,
# from the manifest CMake writes at configure time:
#   scripts/update-android-bp.sh [BUILD_DIR]     (default: build)
# Run it after adding, moving or removing a source file of a library folder;
# the android_bp test then passes again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
manifest=$build/library_build_manifest.txt
if [ ! -f "$manifest" ]; then
  echo "no $manifest: configure $build with CMake first" >&2
  exit 1
fi
SRCS=$(sed -n 's/^srcs \(.*\)$/        "\1",/p' "$manifest" | LC_ALL=C sort) awk '
  /^    srcs: \[$/ { print; print ENVIRON["SRCS"]; skip = 1; next }
  skip && /^    \],$/ { skip = 0 }
  !skip { print }' "$root/Android.bp" > "$root/Android.bp.new"
mv "$root/Android.bp.new" "$root/Android.bp"
