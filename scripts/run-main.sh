#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the main job: the bundled sample
# session replayed through the built libQvVimoraTag.so, one JSON line of tags
# per saved clip on standard output (the library's log goes to build/sample.log).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"
"$root/build/tools/vimoratag" replay "$root/samples/sample.jsonl" --log "$root/build/sample.log" "$@"
