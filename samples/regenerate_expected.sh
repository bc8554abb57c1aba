#!/usr/bin/env bash
# Rewrites the expected replay output of the bundled sample after a deliberate
# change of the library's behaviour (or of the sample): builds, then replays.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" "$root/build"
tool="$root/build/tools/vimoratag"
"$tool" replay "$root/samples/sample.jsonl" --log /dev/null > "$root/samples/sample.expected.jsonl"
"$tool" replay "$root/samples/sample.jsonl" --log /dev/null --frames > "$root/samples/sample.frames.expected.jsonl"
