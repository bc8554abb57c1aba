#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the main job: the bundled sample
# session replayed through the built libQvVimoraTag.so, one JSON line of tags
# per saved clip on standard output (the library's log goes to build/sample.log).
# Standard output carries nothing but those lines: the installer's and the
# build's output go to standard error, so `scripts/run-main.sh > tags.jsonl`
# gives valid JSON Lines on a first run and on a rerun.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" >&2
"$root/scripts/build.sh" "$root/build" >&2
"$root/build/tools/vimoratag" replay "$root/samples/sample.jsonl" --log "$root/build/sample.log" "$@"
