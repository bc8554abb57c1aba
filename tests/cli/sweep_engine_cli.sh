#!/usr/bin/env bash
# The sweep's engine options, checked before anything is submitted, and the
# Slurm engine without a Slurm to submit to (no cluster needed):
#   sweep_engine_cli.sh SOURCE_DIR TOOL WORK
# Each misplaced option is one line and exit 2; an sbatch that cannot start
# is one line and exit 1, after the plan has been written; --collect of a
# plan that no task has run names every task with its missing log, exit 1.
# With an sbatch that only records its arguments: the batch script is given
# the tool and the library by the submitting process, runs the task as Slurm
# would, and a plan.json naming another library is refused by --resume and
# by the task.
set -euo pipefail
src=$1
tool=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
cp "$src/samples/sample.jsonl" s.jsonl
echo '{"session":"s.jsonl","id":2,"best":50}' > labels.jsonl
run=(--labels labels.jsonl --vary darkDisable=0,1)

# "ARGS (one per line)|EXPECTED LINE"
cases=(
  "--engine slurm ${run[*]} -o r.jsonl s.jsonl|vimoratag sweep: --engine slurm needs --shared DIR"
  "--shared d ${run[*]} -o r.jsonl s.jsonl|vimoratag sweep: --shared needs --engine slurm"
  "--engine pbs ${run[*]} -o r.jsonl s.jsonl|vimoratag sweep: --engine pbs: expected local or slurm"
  "--engine slurm --shared d -j 4 ${run[*]} s.jsonl|vimoratag sweep: -j is the local engine's; a Slurm sweep runs one array task a share"
  "--wait ${run[*]} -o r.jsonl s.jsonl|vimoratag sweep: --wait, --partition, --sessions-per-task, --requeue and --no-requeue need --engine slurm"
  "--no-requeue ${run[*]} -o r.jsonl s.jsonl|vimoratag sweep: --wait, --partition, --sessions-per-task, --requeue and --no-requeue need --engine slurm"
  "--engine slurm --shared d --requeue --no-requeue ${run[*]} s.jsonl|vimoratag sweep: give either --requeue or --no-requeue"
  "--resume d --requeue --no-requeue|vimoratag sweep: give either --requeue or --no-requeue"
  "--engine slurm --shared d --sessions-per-task 0 ${run[*]} s.jsonl|vimoratag sweep: --sessions-per-task must be at least 1"
  "--engine slurm --shared d ${run[*]} -o r.jsonl s.jsonl|vimoratag sweep: -o needs --wait with --engine slurm; without it, collect later with --collect DIR -o RESULTS"
  "--engine slurm --shared d --wait ${run[*]} s.jsonl|vimoratag sweep: give -o RESULTS"
  "--collect d|vimoratag sweep: --collect DIR needs -o RESULTS"
  "--collect d --wait -o r.jsonl|vimoratag sweep: --collect takes no --wait, --partition, --requeue or --no-requeue"
  "--collect d --requeue -o r.jsonl|vimoratag sweep: --collect takes no --wait, --partition, --requeue or --no-requeue"
  "--collect d --resume d|vimoratag sweep: give either --collect DIR or --resume DIR"
  "--resume d ${run[*]} s.jsonl|vimoratag sweep: --resume DIR takes the sweep from its plan: no --labels, --vary, --engine, --shared or SESSION"
  "--collect d -j 2 -o r.jsonl|vimoratag sweep: --collect DIR takes the sweep from its plan: no --labels, --vary, --engine, --shared, -j or SESSION"
)
for case in "${cases[@]}"; do
  read -r -a args <<< "${case%%|*}"
  rc=0
  "$tool" sweep "${args[@]}" > out.txt 2> err.txt || rc=$?
  [ "$rc" -eq 2 ] || fail "sweep ${case%%|*}: exit $rc, expected 2"
  [ "$(cat err.txt)" = "${case#*|}" ] || fail "sweep ${case%%|*}: said $(cat err.txt)"
  [ ! -e d ] || fail "sweep ${case%%|*}: wrote a plan"
done

# A folder that holds no plan, to collect or to resume.
for mode in --collect --resume; do
  rc=0
  if [ "$mode" = --collect ]; then set -- -o r.jsonl; else set --; fi
  "$tool" sweep "$mode" "$work/none" "$@" > out.txt 2> err.txt || rc=$?
  [ "$rc" -eq 2 ] || fail "sweep $mode of no plan: exit $rc, expected 2"
  grep -q "^vimoratag sweep: .*$work/none/plan.json" err.txt || fail "sweep $mode of no plan: said $(cat err.txt)"
done

# No sbatch on PATH: the plan is written, the submission fails with one line.
rc=0
PATH=/nonexistent "$tool" sweep "${run[@]}" --engine slurm --shared "$work/plan" s.jsonl > out.txt 2> err.txt || rc=$?
[ "$rc" -eq 1 ] || fail "sbatch missing: exit $rc, expected 1"
[ "$(tail -n 1 err.txt)" = "vimoratag sweep: sbatch did not submit the job: cannot start sbatch: No such file or directory; the plan stays in \"$work/plan\" for --resume" ] ||
  fail "sbatch missing: said $(cat err.txt)"
[ -s "$work/plan/plan.json" ] && [ -s "$work/plan/sweep-task.sh" ] || fail "sbatch missing: no plan written"
rc=0
"$tool" sweep --collect "$work/plan" -o r.jsonl > out.txt 2> err.txt || rc=$?
[ "$rc" -eq 1 ] || fail "collect of a plan no task has run: exit $rc, expected 1"
expected="vimoratag sweep: task 0: no results ($work/plan/parts/task-0.jsonl); no log $work/plan/logs/task-0.log (the task has not started)
vimoratag sweep: the sweep is incomplete; no results written"
[ "$(cat err.txt)" = "$expected" ] || fail "collect of a plan no task has run: said $(cat err.txt)"
[ ! -e r.jsonl ] || fail "collect of an incomplete sweep wrote results"
# A Slurm plan is resumed by submitting its tasks: -o and -j are the local engine's.
rc=0
"$tool" sweep --resume "$work/plan" -o r.jsonl > out.txt 2> err.txt || rc=$?
[ "$rc" -eq 2 ] || fail "resume of a Slurm plan with -o: exit $rc, expected 2"
[ "$(cat err.txt)" = "vimoratag sweep: --resume of a Slurm sweep submits tasks: no -o or -j; collect with --collect DIR -o RESULTS" ] ||
  fail "resume of a Slurm plan with -o: said $(cat err.txt)"
# A second sweep into the same plan folder is refused before anything is written.
rc=0
"$tool" sweep "${run[@]}" --engine slurm --shared "$work/plan" s.jsonl > out.txt 2> err.txt || rc=$?
[ "$rc" -eq 2 ] || fail "a used plan folder: exit $rc, expected 2"
[ "$(cat err.txt)" = "vimoratag sweep: \"$work/plan\" exists and is not an empty directory" ] ||
  fail "a used plan folder: said $(cat err.txt)"
# A plan folder with a backslash: refused before it is written.
rc=0
"$tool" sweep "${run[@]}" --engine slurm --shared "$work/back\\slash" s.jsonl > out.txt 2> err.txt || rc=$?
[ "$rc" -eq 2 ] || fail "a backslash in the plan folder: exit $rc, expected 2"
[ "$(cat err.txt)" = "vimoratag sweep: \"$work/back\\slash\": Slurm takes a backslash in a log file's path as \"no patterns\", so the tasks' logs would overwrite each other; choose a plan folder without one" ] ||
  fail "a backslash in the plan folder: said $(cat err.txt)"
[ ! -e "$work/back\\slash" ] || fail "a backslash in the plan folder: the plan was written"

# An sbatch that records what it was given: the batch script gets the tool
# and the library from the submitting process, so the shared folder names
# neither. Run by hand as Slurm would, the script runs the task.
mkdir -p bin
cat > bin/sbatch <<'SBATCH'
#!/bin/sh
printf '%s\n' "$@" >> "$(dirname "$0")/../sbatch-args.txt"
eval "script=\${$(($# - 2))}"
cp "$script" "$(dirname "$0")/../sbatch-script.sh"
echo 42
SBATCH
chmod +x bin/sbatch
"$tool" sweep "${run[@]}" -o local.jsonl s.jsonl 2> err.txt || fail "local sweep: $(cat err.txt)"
lib=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["library"])' "$work/plan/plan.json")
rc=0
PATH=$work/bin:$PATH "$tool" sweep "${run[@]}" --engine slurm --shared "$work/faked" s.jsonl > out.txt 2> err.txt || rc=$?
[ "$rc" -eq 0 ] && [ "$(cat out.txt)" = 42 ] || fail "a faked sbatch: exit $rc, $(cat err.txt)"
[ "$(tail -n 2 sbatch-args.txt)" = "$(readlink -f "$tool")
$lib" ] || fail "sbatch's last arguments are not the script, the tool and the library: $(cat sbatch-args.txt)"
# sbatch reads a private copy of the script, not the one in the shared folder
# (which anyone who can write there could swap before sbatch reads it).
given=$(tail -n 3 sbatch-args.txt | head -n 1)
case "$given" in "$work"/faked/*) fail "sbatch was given the shared folder's script $given" ;; esac
[ ! -e "$given" ] || fail "the private batch script $given is left behind"
cmp -s sbatch-script.sh "$work/faked/sweep-task.sh" || fail "the script given to sbatch is not the plan's"
grep -qxF '"$1" sweep-task --plan . --task "$SLURM_ARRAY_TASK_ID" --library "$2"' "$work/faked/sweep-task.sh" ||
  fail "the batch script does not pass its library: $(cat "$work/faked/sweep-task.sh")"
bash -n "$work/faked/sweep-task.sh" || fail "the batch script is not valid shell"
# A task takes its library from its command line alone, never the plan's.
rc=0
"$tool" sweep-task --plan "$work/faked" --task 0 > out.txt 2> err.txt || rc=$?
[ "$rc" -eq 2 ] && [ "$(head -n 2 err.txt)" = "vimoratag sweep-task: --library is required
usage: vimoratag sweep-task --plan DIR --task K --library FILE" ] ||
  fail "a task without --library: exit $rc, said $(cat err.txt)"
run_array_task() {  # LIBRARY: array task 0 of job 42 as Slurm runs it
  (cd "$work/faked" && SLURM_ARRAY_JOB_ID=42 SLURM_ARRAY_TASK_ID=0 SLURMD_NODENAME=n1 \
    sh sweep-task.sh "$(readlink -f "$tool")" "$1" > "$work/task.log" 2>&1)
}
# plan.json rewritten to name another library: --resume refuses before it
# asks squeue or submits; a task given the submitter's library refuses too.
cp "$work/faked/plan.json" plan.kept
python3 - "$work/faked/plan.json" <<'PY'
import json, sys
plan = json.load(open(sys.argv[1]))
plan["library"] = "/tmp/elsewhere/libQvVimoraTag.so"
json.dump(plan, open(sys.argv[1], "w"))
PY
rc=0
PATH=$work/bin:$PATH "$tool" sweep --resume "$work/faked" > out.txt 2> err.txt || rc=$?
[ "$rc" -eq 2 ] || fail "resume of a plan naming another library: exit $rc, expected 2"
[ "$(cat err.txt)" = 'vimoratag sweep: the plan was made with library "/tmp/elsewhere/libQvVimoraTag.so"; resume with --library /tmp/elsewhere/libQvVimoraTag.so' ] ||
  fail "resume of a plan naming another library: said $(cat err.txt)"
[ "$(grep -c -- --parsable sbatch-args.txt)" -eq 1 ] || fail "resume of a plan naming another library submitted"
rc=0
run_array_task "$lib" || rc=$?
[ "$rc" -eq 2 ] || fail "a task of a plan naming another library: exit $rc, expected 2"
[ "$(cat task.log)" = "vimoratag sweep-task 0: --library \"$lib\" is not the plan's library \"/tmp/elsewhere/libQvVimoraTag.so\"; the tasks of a plan all use the library it was made with" ] ||
  fail "a task of a plan naming another library: said $(cat task.log)"
[ "$(cat "$work/faked/status/task-0")" = "job 42_0 exit 2 node n1" ] || fail "status: $(cat "$work/faked/status/task-0")"
mv plan.kept "$work/faked/plan.json"
run_array_task "$lib" || fail "the array task: $(cat task.log)"
"$tool" sweep --collect "$work/faked" -o faked.jsonl 2> err.txt || fail "collect: $(cat err.txt)"
cmp local.jsonl faked.jsonl || fail "the batch script's task differs from the local engine's"
echo "sweep engine options: all cases as expected"
