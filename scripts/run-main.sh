#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the main job: the shipped
# configuration checked by the real reader.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"
"$root/build/tools/vimoratag" check-config "$root/data/vimoratag_config.xml"
