#!/usr/bin/env bash
# scripts/check-layers.py on small trees of its own:
#   check_layers_test.sh SOURCE_DIR WORK
# a tree whose includes all point down passes; an include of the tool that
# points up, one that points sideways, one into the library beyond its public
# header and config/, and a file in a folder the layers do not know each fail
# with their own line.
set -euo pipefail
src=$1
work=$2
rm -rf "$work"
mkdir -p "$work"

# A tree of one file per folder named, each holding the given include lines.
make_tree() {
  local dir=$1
  shift
  rm -rf "$dir"
  mkdir -p "$dir"
  git -C "$dir" init -q
  local entry path
  for entry in "$@"; do
    path=${entry%%:*}
    mkdir -p "$dir/$(dirname "$path")"
    printf '%s\n' "${entry#*:}" | tr '|' '\n' > "$dir/$path"
  done
  git -C "$dir" add -A
}

expect() {
  local want_rc=$1 want_line=$2 dir=$3
  local out rc=0
  out=$(python3 "$src/scripts/check-layers.py" "$dir") || rc=$?
  if [ "$rc" -ne "$want_rc" ] || ! grep -qxF -- "$want_line" <<< "$out"; then
    echo "check-layers on $dir: exit $rc (want $want_rc), output:"
    echo "$out"
    echo "missing line: $want_line"
    exit 1
  fi
}

down=(
  'include/QvVimoraTag.h:'
  'config/settings.h:#include "QvVimoraTag.h"'
  'tools/vimoratag/common/exit_codes.h:#include "QvVimoraTag.h"'
  'tools/vimoratag/session/session.h:#include "tools/vimoratag/common/exit_codes.h"|#include "config/settings.h"'
  'tools/vimoratag/video/tracker.h:#include "tools/vimoratag/session/session.h"'
  'tools/vimoratag/commands/replay.cpp:#include "tools/vimoratag/video/tracker.h"'
  'tools/vimoratag/main.cpp:#include "tools/vimoratag/commands/commands.h"'
  'tests/tools/video/tracker_test.cpp:#include "tools/vimoratag/video/tracker.h"|#include "analyzer/analyzer.h"|#include "tests/test_support.h"'
)
make_tree "$work/down" "${down[@]}"
expect 0 "layers ok: 7 folder dependencies, all downward" "$work/down"

make_tree "$work/up" "${down[@]}" \
  'tools/vimoratag/session/session_image.h:#include "tools/vimoratag/commands/commands.h"'
expect 1 "tools/vimoratag/session/session_image.h:1: tools/vimoratag/session/ includes tools/vimoratag/commands/commands.h (tools/vimoratag/commands/ is not below tools/vimoratag/session/)" "$work/up"

make_tree "$work/sideways" "${down[@]}" \
  'tools/vimoratag/capture/compare.h:#include "tools/vimoratag/video/tracker.h"'
expect 1 "tools/vimoratag/capture/compare.h:1: tools/vimoratag/capture/ includes tools/vimoratag/video/tracker.h (tools/vimoratag/video/ is not below tools/vimoratag/capture/)" "$work/sideways"

make_tree "$work/library" "${down[@]}" \
  'tools/vimoratag/video/detectors.h:#include "analyzer/analyzer.h"'
expect 1 "tools/vimoratag/video/detectors.h:1: tools/vimoratag/video/ includes analyzer/analyzer.h (the tool sees only QvVimoraTag.h and config/ of the library)" "$work/library"

make_tree "$work/test_up" "${down[@]}" \
  'tests/tools/session/session_test.cpp:#include "tools/vimoratag/video/tracker.h"'
expect 1 "tests/tools/session/session_test.cpp:1: tools/vimoratag/session/ includes tools/vimoratag/video/tracker.h (tools/vimoratag/video/ is not below tools/vimoratag/session/)" "$work/test_up"

make_tree "$work/unknown" "${down[@]}" 'tools/vimoratag/misc/thing.h:'
expect 1 "tools/vimoratag/misc/thing.h: its folder has no place in the layers of scripts/check-layers.py" "$work/unknown"
echo "check_layers: all cases behave"
