#!/usr/bin/env bash
# What a sweep or an evaluation does around the happy path:
#   sweep_trust_cli.sh SOURCE_DIR TOOL WORK
#  1. bad labels, plans and parts: FILE:LINE: problem and exit 2, never an
#     abort, a crash or a value printed back whole;
#  2. labels checked before any replay (an empty file, a scene id of no
#     scene, padded or repeated --vary values) and the warnings of a best
#     frame outside its window and a tolerance wider than it;
#  3. labels matched by the session file's SHA-256 from another folder, the
#     labels of sessions not given skipped with one notice, a misspelt one
#     still an error;
#  4. a local sweep whose worker is killed (kill -9), that is stopped by
#     SIGTERM or Ctrl-C, or whose standard output closes, keeps its plan and
#     names it; --resume finishes it with RESULTS byte for byte those of an
#     uninterrupted sweep, and the temporary folder is empty afterwards; a
#     session name that is not UTF-8 is found again on resume; a kept plan
#     whose plan.json names another library is refused and loads nothing of
#     it, and a task given a library other than the plan's refuses;
#  5. an unwritable -o is refused before the first replay; one that fails
#     at the end (/dev/full) keeps the results for --resume.
set -euo pipefail
src=$1
tool=$2
work=$3
rm -rf "$work"
mkdir -p "$work/tmp"
cd "$work"
export TMPDIR=$work/tmp

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
expect_status() {  # STATUS COMMAND...: runs it with stderr in err.txt
  local want=$1 got=0
  shift
  "$@" > out.txt 2> err.txt || got=$?
  [ "$got" = "$want" ] || { head -c 2000 err.txt >&2; fail "exit $got, not $want: $*"; }
}
expect_err() {  # TEXT: the whole of err.txt
  [ "$(cat err.txt)" = "$1" ] || { echo "--- err.txt:" >&2; head -c 2000 err.txt >&2; fail "expected: $1"; }
}
tmp_empty() {  # WHAT: nothing of the tool's is left in TMPDIR
  [ -z "$(ls -A "$TMPDIR")" ] || { ls -A "$TMPDIR" >&2; fail "$1: the temporary folder is not empty"; }
}

cp "$src/samples/sample.jsonl" a.jsonl
# A name that is not UTF-8 (Latin-1 e acute).
odd=$(printf 'caf\351.jsonl')
# b holds a's events and a blank line more: a file of its own.
{ cat a.jsonl; echo; } > b.jsonl
cp a.jsonl "$odd"
cat > labels.jsonl <<'LABELS'
{"session":"a.jsonl","id":1,"best":30,"tolerance":2,"scene":121,"repeats":false}
{"session":"a.jsonl","line":245,"best":200,"scene":12}
{"session":"b.jsonl","id":53,"repeats":true}
{"session":"b.jsonl","id":5,"scene":8,"repeats":true}
LABELS

# 1. Numbers beyond a double, deep nesting, floats where integers belong.
python3 - <<'PY'
deep = "[" * 100000 + "]" * 100000
open("l1.jsonl", "w").write('{"session":"a.jsonl","id":1,"best":1e400}\n')
open("l2.jsonl", "w").write('{"session":"a.jsonl","id":1,"best":3,"tolerance":2141e37483647}\n')
open("l3.jsonl", "w").write(deep + "\n")
open("l4.jsonl", "w").write('{"session":"a.jsonl","id":1,"best":' + deep + '}\n')
open("l5.jsonl", "w").write('{"session":"a.jsonl","id":1e30,"best":3}\n')
PY
for cmd in evaluate sweep; do
  extra=()
  [ "$cmd" = sweep ] && extra=(--vary simThresh=0.5 -o r.jsonl)
  expect_status 2 "$tool" "$cmd" --labels l1.jsonl "${extra[@]}" a.jsonl
  expect_err "vimoratag $cmd: l1.jsonl:1: invalid JSON: number overflow parsing '1e400'"
  expect_status 2 "$tool" "$cmd" --labels l2.jsonl "${extra[@]}" a.jsonl
  expect_err "vimoratag $cmd: l2.jsonl:1: invalid JSON: number overflow parsing '2141e37483647'"
  expect_status 2 "$tool" "$cmd" --labels l3.jsonl "${extra[@]}" a.jsonl
  expect_err "vimoratag $cmd: l3.jsonl:1: invalid JSON: nested deeper than 256 levels"
  expect_status 2 "$tool" "$cmd" --labels l4.jsonl "${extra[@]}" a.jsonl
  expect_err "vimoratag $cmd: l4.jsonl:1: invalid JSON: nested deeper than 256 levels"
  expect_status 2 "$tool" "$cmd" --labels l5.jsonl "${extra[@]}" a.jsonl
  expect_err "vimoratag $cmd: l5.jsonl:1: id: expected an integer, got 1e+30"
done
tmp_empty "bad labels"

# A plan folder as another machine could leave it: --collect reads it as untrusted.
expect_status 1 env PATH=/nonexistent "$tool" sweep --labels labels.jsonl --vary simThresh=0.5,0.6 \
  --engine slurm --shared plan a.jsonl b.jsonl
cp plan/plan.json plan.good
for bad in '"firstVariant": 1e30' '"firstVariant": -1.5' '"firstVariant": 18446744073709551616'; do
  sed "0,/\"firstVariant\": 0/s//$bad/" plan.good > plan/plan.json
  expect_status 2 "$tool" sweep --collect plan -o r.jsonl
  shown=$(python3 -c "import json,sys; print(json.dumps(json.loads(sys.argv[1].split(': ')[1])))" "$bad")
  expect_err "vimoratag sweep: plan/plan.json: not a sweep plan: tasks[0].firstVariant: expected an integer 0..2, got ${shown/18446744073709551616/1.8446744073709552e+19}"
done
cp plan.good plan/plan.json
printf '{"variant":-1.5,"session":0,"requests":[]}\n' > plan/parts/task-0.jsonl
expect_status 2 "$tool" sweep --collect plan -o r.jsonl
expect_err "vimoratag sweep: plan/parts/task-0.jsonl:1: not a task's result line: variant: expected an integer 0..1, got -1.5"
printf '{"variant":0,"session":0,"requests":[{"label":0,"line":61,"id":1,"ret":0,"best":1e400}]}\n' > plan/parts/task-0.jsonl
expect_status 2 "$tool" sweep --collect plan -o r.jsonl
expect_err "vimoratag sweep: plan/parts/task-0.jsonl:1: not a task's result line: invalid JSON: number overflow parsing '1e400'"
rm -rf plan plan.good

# 2. Labels and --vary checked before any replay.
: > empty.jsonl
expect_status 2 "$tool" evaluate --labels empty.jsonl a.jsonl
expect_err "vimoratag evaluate: empty.jsonl: no labels (the file holds no label line)"
expect_status 2 "$tool" sweep --labels empty.jsonl --vary simThresh=0.5 -o r.jsonl a.jsonl
expect_err "vimoratag sweep: empty.jsonl: no labels (the file holds no label line)"
echo '{"session":"a.jsonl","id":1,"scene":9999}' > noscene.jsonl
expect_status 2 "$tool" evaluate --labels noscene.jsonl a.jsonl
expect_err "vimoratag evaluate: noscene.jsonl:1: scene: 9999 names no scene"
expect_status 2 "$tool" sweep --labels labels.jsonl --vary "simThresh=0.5, 0.6" -o r.jsonl a.jsonl b.jsonl
expect_err "vimoratag sweep: --vary simThresh=0.5, 0.6: simThresh=\" 0.6\": a value with a space before or after it"
expect_status 2 "$tool" sweep --labels labels.jsonl --vary simThresh=0.5,0.6,0.5 -o r.jsonl a.jsonl b.jsonl
expect_err "vimoratag sweep: --vary simThresh=0.5,0.6,0.5: simThresh=\"0.5\": given twice"
tmp_empty "refused labels"
# Request 1's window holds frames 0..59, request 53's 120..179.
cat > warn.jsonl <<'LABELS'
{"session":"a.jsonl","id":1,"best":5000}
{"session":"a.jsonl","id":53,"best":150,"tolerance":1000}
{"session":"a.jsonl","line":245,"best":200,"scene":12}
LABELS
expect_status 0 "$tool" evaluate --labels warn.jsonl a.jsonl
[ "$(head -n 2 err.txt)" = "vimoratag evaluate: warn.jsonl:1: warning: best 5000 is outside the request's window (frames 0..59)
vimoratag evaluate: warn.jsonl:2: warning: tolerance 1000 is wider than the request's window (frames 120..179): every frame is a hit" ] ||
  fail "label warnings: $(head -n 3 err.txt)"

# 3. Labels saved in another folder, matched by the file's digest.
expect_status 0 "$tool" evaluate --labels labels.jsonl a.jsonl b.jsonl
cp out.txt by-name.txt
digest=$(sha256sum a.jsonl | cut -d' ' -f1)
mkdir -p elsewhere
sed "s/\"session\":\"a.jsonl\"/\"session\":\"clips\/sample.jsonl\",\"sessionSha256\":\"$digest\"/" labels.jsonl > elsewhere/l.jsonl
expect_status 0 "$tool" evaluate --labels elsewhere/l.jsonl a.jsonl b.jsonl
diff by-name.txt out.txt || fail "labels matched by digest differ from labels matched by name"
# A session whose name is not UTF-8, found by its digest: the line keeps its bytes.
echo "{\"session\":\"cafe.jsonl\",\"sessionSha256\":\"$digest\",\"id\":1,\"best\":30}" > odd-labels.jsonl
expect_status 0 "$tool" evaluate --labels odd-labels.jsonl "$odd"
grep -qF "{\"event\":\"request\",\"session\":\"$(printf 'caf\357\277\275.jsonl')\",\"sessionBytes\":\"636166e92e6a736f6e6c\",\"line\":61," out.txt ||
  fail "a session name that is not UTF-8: $(cat out.txt)"
# A subset: b's labels are of a file that exists but was not given.
expect_status 0 "$tool" evaluate --labels labels.jsonl a.jsonl
[ "$(grep -c 'skipped' err.txt)" = 1 ] &&
  [ "$(head -n 1 err.txt)" = "vimoratag evaluate: labels.jsonl: 2 labels of sessions not given, skipped" ] ||
  fail "subset: $(cat err.txt)"
[ "$(grep -c '"event":"request"' out.txt)" = 2 ] || fail "subset: $(cat out.txt)"
sed 's/b.jsonl/bb.jsonl/' labels.jsonl > misspelt.jsonl
expect_status 2 "$tool" evaluate --labels misspelt.jsonl a.jsonl b.jsonl
expect_err "vimoratag evaluate: misspelt.jsonl:3: session \"bb.jsonl\": not among the sessions given, and no such file"
sed "s/\"session\":\"a.jsonl\"/\"session\":\"a.jsonl\",\"sessionSha256\":\"$(printf '%064d' 0)\"/" labels.jsonl > stale.jsonl
expect_status 2 "$tool" evaluate --labels stale.jsonl a.jsonl b.jsonl
expect_err "vimoratag evaluate: stale.jsonl:1: session \"a.jsonl\": the file of session \"a.jsonl\" is not the labelled one (its SHA-256 differs from \"sessionSha256\"); was it saved again?"

# 4. A sweep long enough to interrupt: three sessions, 40 variants, a task per session.
sweep=(--labels labels.jsonl --vary simThresh=0.01:0.40:0.01 -j 3)
expect_status 0 "$tool" sweep "${sweep[@]}" -o ref.jsonl a.jsonl b.jsonl "$odd"
[ "$(grep -c . ref.jsonl)" = 40 ] || fail "the uninterrupted sweep: $(wc -l < ref.jsonl) lines"
tmp_empty "an uninterrupted sweep"

plan_dir() { ls -d "$TMPDIR"/vimoratag-sweep-*; }
# STATUS WHAT: the kept plan is named and resumes to the reference results.
check_kept_and_resume() {
  local dir
  dir=$(plan_dir)
  grep -qxF "vimoratag sweep: the sweep did not finish; its plan and the finished tasks' results are kept in $dir" err.txt ||
    fail "$1: the plan is not named: $(cat err.txt)"
  grep -qxF "vimoratag sweep: finish it with: vimoratag sweep --resume $dir -o r.jsonl" err.txt ||
    fail "$1: no resume line: $(cat err.txt)"
  expect_status 0 "$tool" sweep --resume "$dir" -o r.jsonl -j 2
  cmp ref.jsonl r.jsonl || fail "$1: the resumed results differ from the uninterrupted sweep's"
  tmp_empty "$1, resumed"
  rm -f r.jsonl
}
# DIR: a kept plan whose plan.json names another library (a copy of the real
# one, in a folder with a newline) is not resumed and loads nothing of it; a
# task started with a library other than the plan's refuses. DIR is left as
# it was, err.txt too.
check_library_refused() {
  local dir=$1 lib evil task
  lib=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["library"])' "$dir/plan.json")
  evil=$(printf '%s/evil\nlib/libQvVimoraTag.so' "$work")
  mkdir -p "$(dirname "$evil")"
  cp "$lib" "$evil"
  cp err.txt sweep-err.txt
  cp "$dir/plan.json" plan.kept
  python3 - "$dir/plan.json" "$evil" <<'PY'
import json, sys
plan = json.load(open(sys.argv[1]))
plan["library"] = sys.argv[2]
json.dump(plan, open(sys.argv[1], "w"))
PY
  local shown="$work/evil\x0alib/libQvVimoraTag.so"
  rm -rf ld && mkdir ld
  expect_status 2 env LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld/trace" "$tool" sweep --resume "$dir" -o r.jsonl
  expect_err "vimoratag sweep: the plan was made with library \"$shown\"; resume with --library $shown"
  [ -n "$(ls ld)" ] || fail "a plan's library: no loader trace written"
  ! grep -q evil ld/* || fail "a plan's library: the resume loaded the plan's library"
  [ ! -e r.jsonl ] && [ "$(ls "$dir/parts" | grep -c '^task-[0-9]*\.jsonl$')" = 2 ] ||
    fail "a plan's library: the resume ran tasks"
  task=$(for t in 0 1 2; do [ -e "$dir/parts/task-$t.jsonl" ] || echo "$t"; done)
  expect_status 2 "$tool" sweep-task --plan "$dir" --task "$task" --library "$lib"
  expect_err "vimoratag sweep-task $task: --library \"$lib\" is not the plan's library \"$shown\"; the tasks of a plan all use the library it was made with"
  [ ! -e "$dir/parts/task-$task.jsonl" ] || fail "a task with another library wrote its part"
  mv plan.kept "$dir/plan.json"
  rm -rf ld "$work/evil"*
  mv sweep-err.txt err.txt
}
# Starts the sweep in a session of its own; waits until it has `want` workers.
start_sweep() {
  setsid "$tool" sweep "${sweep[@]}" -o r.jsonl a.jsonl b.jsonl "$odd" > out.txt 2> err.txt &
  pid=$!
  for _ in $(seq 500); do
    [ "$(pgrep -P "$pid" | wc -l)" -ge 3 ] && return 0
    sleep 0.01
  done
  fail "the sweep did not start its workers"
}

start_sweep
kill -9 "$(pgrep -P "$pid" | sed -n 2p)"
rc=0
wait "$pid" || rc=$?
[ "$rc" = 1 ] || fail "a killed worker: exit $rc"
grep -qE "^vimoratag sweep: task [0-2] was killed by signal 9$" err.txt || fail "a killed worker: $(cat err.txt)"
[ "$(ls "$(plan_dir)/parts" | grep -c '^task-[0-9]*\.jsonl$')" = 2 ] || fail "a killed worker: the others' parts are lost"
check_library_refused "$(plan_dir)"
check_kept_and_resume "a killed worker"

for signal in TERM INT; do
  start_sweep
  # Ctrl-C reaches every process of the terminal's group; SIGTERM the sweep alone.
  if [ "$signal" = INT ]; then kill -INT -- "-$pid"; else kill -TERM "$pid"; fi
  rc=0
  wait "$pid" || rc=$?
  [ "$rc" -gt 128 ] || fail "SIG$signal: exit $rc"
  check_kept_and_resume "SIG$signal"
done

# A reader that has gone: the write fails, the results stay for --resume.
rc=0
"$tool" sweep "${sweep[@]}" -o - a.jsonl b.jsonl "$odd" 2> err.txt | true || rc=${PIPESTATUS[0]}
dir=$(plan_dir)
grep -qxF "vimoratag sweep: cannot write the results to standard output: Broken pipe" err.txt &&
  grep -qxF "vimoratag sweep: write them with: vimoratag sweep --resume $dir -o RESULTS" err.txt ||
  fail "a closed standard output: $(cat err.txt)"
expect_status 0 "$tool" sweep --resume "$dir" -o r.jsonl
cmp ref.jsonl r.jsonl || fail "a closed standard output: the collected results differ"
tmp_empty "a closed standard output, resumed"

# 5. Outputs that cannot be written.
mkdir -p folder
for case in "nope/r.jsonl|the folder \"nope\" does not exist" "folder|is a folder"; do
  expect_status 2 "$tool" sweep "${sweep[@]}" -o "${case%%|*}" a.jsonl b.jsonl
  expect_err "vimoratag sweep: -o ${case%%|*}: ${case#*|}"
  expect_status 2 "$tool" sweep "${sweep[@]}" -o r.jsonl --report "${case%%|*}" a.jsonl b.jsonl
  expect_err "vimoratag sweep: --report ${case%%|*}: ${case#*|}"
done
tmp_empty "refused outputs"
if [ -w /dev/full ]; then
  expect_status 1 "$tool" sweep "${sweep[@]}" -o /dev/full a.jsonl b.jsonl "$odd"
  dir=$(plan_dir)
  expect_err "vimoratag sweep: cannot write \"/dev/full\": No space left on device
vimoratag sweep: the results are kept in $dir
vimoratag sweep: write them with: vimoratag sweep --resume $dir -o RESULTS"
  expect_status 0 "$tool" sweep --resume "$dir" -o r.jsonl
  cmp ref.jsonl r.jsonl || fail "/dev/full: the collected results differ"
  tmp_empty "/dev/full, resumed"
fi
echo "sweep trust: all cases as expected"
