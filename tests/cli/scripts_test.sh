#!/usr/bin/env bash
# The project's scripts as a user runs them, with the installer and CMake
# replaced by stand-ins that talk on standard output the way the real ones do:
#   scripts_test.sh SOURCE_DIR TOOL WORK BINARY_DIR
# - scripts/run-main.sh > tags.jsonl holds exactly the sample's tag lines, on
#   a first run (the installer reports what it installs) and on a rerun;
# - scripts/build.sh uses JOBS compile jobs, by default one per core;
# - scripts/update-android-bp.sh lists in Android.bp what CMake builds;
# - scripts/install-deps.sh waits for the package manager's lock.
set -euo pipefail
src=$1
tool=$2
work=$3
bin=$4
rm -rf "$work"
mkdir -p "$work/tree/scripts" "$work/tree/samples" "$work/bin"
cp "$src/scripts/run-main.sh" "$src/scripts/build.sh" "$work/tree/scripts/"
cp "$src/samples/sample.jsonl" "$work/tree/samples/"

# The installer: chatty on stdout the first time, silent once "installed".
cat > "$work/tree/scripts/install-deps.sh" <<'STUB'
#!/usr/bin/env bash
stamp="$(dirname "$0")/../installed"
if [ ! -e "$stamp" ]; then
  echo "installing: build-essential cmake"
  echo "Setting up cmake (3.25.1-1) ..."
  touch "$stamp"
fi
STUB
# CMake: records its arguments, prints build progress and "builds" the tool.
cat > "$work/bin/cmake" <<STUB
#!/usr/bin/env bash
echo "\$*" >> "$work/cmake.args"
echo "-- Configuring done"
if [ "\$1" = "--build" ]; then
  echo "[ 50%] Building CXX object tools/vimoratag.cpp.o"
  mkdir -p "\$2/tools"
  printf '#!/bin/sh\nexec "%s" "\$@"\n' "$tool" > "\$2/tools/vimoratag"
  chmod +x "\$2/tools/vimoratag"
fi
STUB
chmod +x "$work/tree/scripts/install-deps.sh" "$work/bin/cmake"
export PATH="$work/bin:$PATH"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for run in first rerun; do
  "$work/tree/scripts/run-main.sh" > "$work/tags.$run.jsonl" 2> "$work/stderr.$run" ||
    fail "$run run of run-main.sh exited with $?: $(cat "$work/stderr.$run")"
  cmp "$work/tags.$run.jsonl" "$src/samples/sample.expected.jsonl" ||
    fail "$run run: standard output is not the sample's tag lines: $(head -c 400 "$work/tags.$run.jsonl")"
done
grep -q "installing: build-essential cmake" "$work/stderr.first" || fail "the installer's output is lost"
grep -q "Building CXX object" "$work/stderr.rerun" || fail "the build's output is lost"

: > "$work/cmake.args"
JOBS=3 "$work/tree/scripts/build.sh" "$work/b" > /dev/null
grep -qx -- "--build $work/b -j 3" "$work/cmake.args" || fail "JOBS=3 not honoured: $(cat "$work/cmake.args")"
: > "$work/cmake.args"
(unset JOBS; "$work/tree/scripts/build.sh" "$work/b" > /dev/null)
grep -qx -- "--build $work/b -j $(nproc)" "$work/cmake.args" || fail "default jobs: $(cat "$work/cmake.args")"
for tree in intact spoilt; do
  mkdir -p "$work/$tree/scripts"
  cp "$src/scripts/update-android-bp.sh" "$work/$tree/scripts/"
  cp "$src/Android.bp" "$work/$tree/Android.bp"
done
sed -i -e '/"api\/vimora_tag_api.cpp",/d' -e 's|"bounded/memcpy_s.cpp"|"bounded/gone.cpp"|' "$work/spoilt/Android.bp"
cmp -s "$work/spoilt/Android.bp" "$work/intact/Android.bp" && fail "the spoilt Android.bp is not spoilt"
for tree in intact spoilt; do
  "$work/$tree/scripts/update-android-bp.sh" "$bin" || fail "update-android-bp.sh failed in $tree"
done
cmp "$work/spoilt/Android.bp" "$work/intact/Android.bp" || fail "update-android-bp.sh does not restore srcs"
grep -q '"bounded/gone.cpp"' "$work/spoilt/Android.bp" && fail "update-android-bp.sh keeps a source CMake does not build"
while read -r kind file; do
  [ "$kind" = srcs ] || continue
  grep -qF "        \"$file\"," "$work/spoilt/Android.bp" || fail "update-android-bp.sh leaves out $file"
done < "$bin/library_build_manifest.txt"
# scripts/install-deps.sh waits for the package manager's lock instead of
# failing at once: every apt-get call carries the lock timeout, the update too.
mkdir -p "$work/apt/bin"
cat > "$work/apt/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
exit 1
STUB
cat > "$work/apt/bin/apt-get" <<STUB
#!/usr/bin/env bash
echo "\$*" >> "$work/apt/apt-get.args"
STUB
chmod +x "$work/apt/bin/dpkg-query" "$work/apt/bin/apt-get"
PATH="$work/apt/bin:$PATH" VIMORATAG_APT_LOCK_WAIT=42 "$src/scripts/install-deps.sh" > /dev/null ||
  fail "install-deps.sh with stand-ins failed"
[ "$(grep -c . "$work/apt/apt-get.args")" = 2 ] || fail "expected apt-get update and install: $(cat "$work/apt/apt-get.args")"
grep -q -- "^-o DPkg::Lock::Timeout=42 update" "$work/apt/apt-get.args" || fail "apt-get update does not wait for the lock"
grep -q -- "^-o DPkg::Lock::Timeout=42 install" "$work/apt/apt-get.args" || fail "apt-get install does not wait for the lock"
echo "scripts behave"
