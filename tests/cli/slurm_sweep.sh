#!/usr/bin/env bash
# A sweep through a real Slurm (the CI's slurm stage starts one with
# scripts/slurm-local.sh and sets SLURM_CONF):
#   slurm_sweep.sh SOURCE_DIR TOOL WORK
# The job array's results equal the local engine's byte for byte; a task
# cancelled with scancel and one that fails make --collect fail and name
# them with their logs, --resume submits those tasks alone, and the collected
# results are the local ones again. A
# session and a plan directory named with quotes, spaces and $(...) are only
# names. Exits 77 (skipped) when no Slurm answers.
set -euo pipefail
src=$1
tool=$2
work=$3
if [ -z "${SLURM_CONF:-}" ] || ! sinfo -h > /dev/null 2>&1; then
  echo "no Slurm to submit to (SLURM_CONF unset or sinfo fails): skipped"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work"
cd "$work"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
node=$(hostname -s)
# A drained node is resumed whatever happens.
trap 'scontrol update NodeName="$node" State=RESUME > /dev/null 2>&1 || true' EXIT

# % too: Slurm expands %-patterns in the logs' paths.
odd="it's \"odd\" 100%a %%j \$(touch pwned) \`touch pwned\`"
cp "$src/samples/sample.jsonl" plain.jsonl
cp "$src/samples/sample.jsonl" "$odd.jsonl"
python3 - "$odd.jsonl" > labels.jsonl << 'EOF'
import json, sys
print(json.dumps({"session": "plain.jsonl", "id": 2, "best": 50, "tolerance": 5}))
print(json.dumps({"session": sys.argv[1], "id": 1, "best": 20, "tolerance": 10}))
print(json.dumps({"session": sys.argv[1], "id": 3, "best": 140}))
EOF
sweep=(--labels labels.jsonl --vary motionThresh1=0.5,1.0,1.4 --vary darkDisable=0,1)
sessions=(plain.jsonl "$odd.jsonl")

"$tool" sweep "${sweep[@]}" -o local.jsonl "${sessions[@]}" 2> local.err || { cat local.err >&2; fail "local sweep"; }
[ "$(wc -l < local.jsonl)" -eq 6 ] || fail "local sweep: expected 6 variants"

# ---- the whole sweep as a job array, waited for
# A job that never runs would keep sbatch --wait waiting: two minutes at most.
timeout 120 "$tool" sweep "${sweep[@]}" --engine slurm --shared "$work/plan $odd" --wait -o slurm.jsonl "${sessions[@]}" \
  > slurm.out 2> slurm.err || { cat slurm.err >&2; fail "slurm sweep --wait"; }
cmp local.jsonl slurm.jsonl || fail "slurm results differ from the local engine's"
grep -qx '[0-9]*' slurm.out || fail "slurm sweep: expected the job id alone on stdout, got $(cat slurm.out)"
[ -e "$work/plan $odd/logs/task-1.log" ] || fail "task 1 has no log"

# ---- a second run (submitted on a drained node, so nothing starts early):
# task 1 cancelled before it starts, task 0 failing (its session moved away)
scontrol update NodeName="$node" State=DRAIN Reason=vimoratag-test
job=$("$tool" sweep "${sweep[@]}" --engine slurm --shared "$work/second $odd" "${sessions[@]}" 2> second.err) ||
  { cat second.err >&2; fail "slurm sweep without --wait"; }
scancel "${job}_1"
mv plain.jsonl plain.away
scontrol update NodeName="$node" State=RESUME
for _ in $(seq 300); do
  squeue -h -j "$job" 2> /dev/null | grep -q . || break
  sleep 0.2
done
rc=0
"$tool" sweep --collect "$work/second $odd" -o second.jsonl 2> collect.err || rc=$?
[ "$rc" -eq 1 ] || fail "collect of an incomplete sweep: exit $rc, expected 1"
[ ! -e second.jsonl ] || fail "collect of an incomplete sweep wrote results"
# Task 0 failed: Slurm's state, the exit status its batch script wrote and
# its log's last lines. Task 1 was cancelled before it started: a pending
# array task cancelled within its array's record leaves no record of its
# own, and there is no accounting here to remember it; had Slurm split it
# out, it would be CANCELLED.
second="$work/second $odd"
failed="vimoratag sweep: task 0: FAILED (job ${job}_0 on $node, exit code 2:0); the task exited with status 2 on $node; no results ($second/parts/task-0.jsonl); log $second/logs/task-0.log ends:
$(tail -n 3 "$second/logs/task-0.log" | sed 's/^/vimoratag sweep:     /')"
never_started="no results ($second/parts/task-1.jsonl); no log $second/logs/task-1.log (the task has not started)
vimoratag sweep: the sweep is incomplete; no results written"
said=$(cat collect.err)
[ "$said" = "$failed
vimoratag sweep: task 1: unknown to Slurm now (job $job); $never_started" ] ||
  [ "$said" = "$failed
vimoratag sweep: task 1: CANCELLED (job ${job}_1); $never_started" ] ||
  fail "collect of an incomplete sweep said: $said"
grep -q "plain.jsonl" "$second/logs/task-0.log" || fail "task 0's log does not name its session"
[ "$(cat "$second/status/task-0")" = "job ${job}_0 exit 2 node $node" ] ||
  fail "task 0's exit status: $(cat "$second/status/task-0")"

mv plain.away plain.jsonl
timeout 120 "$tool" sweep --resume "$work/second $odd" --wait > resume.out 2> resume.err || { cat resume.err >&2; fail "resume"; }
grep -qx 'vimoratag sweep: resuming tasks 0-1' resume.err || fail "resume: $(cat resume.err)"
"$tool" sweep --collect "$work/second $odd" -o second.jsonl 2> collect.err || { cat collect.err >&2; fail "collect"; }
cmp local.jsonl second.jsonl || fail "resumed results differ from the local engine's"
"$tool" sweep --resume "$work/second $odd" 2> again.err || fail "resume of a complete sweep"
grep -qx "vimoratag sweep: nothing to resume in \"$work/second $odd\"" again.err || fail "resume again: $(cat again.err)"

if find "$work" "$work/.." -maxdepth 3 -name pwned | grep -q .; then fail "a name reached a shell"; fi
echo "slurm sweep: equal to the local engine; a cancelled and a failed task named and resumed"
