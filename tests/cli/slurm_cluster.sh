#!/usr/bin/env bash
# A sweep on a Slurm of one controller and three nodes, each in namespaces of
# its own (scripts/slurm-cluster.sh), with a node lost mid-sweep (the CI's
# slurm stage runs it; run as root):
#   slurm_cluster.sh SOURCE_DIR TOOL WORK
# WORK is the folder every node shares (the same path everywhere); the
# cluster's state goes into WORK/cluster. It checks that the cluster starts
# and stops idempotently, refuses names and addresses in use, listens inside
# its namespaces only and routes nowhere; that a sweep spread over the three
# nodes equals the local engine byte for byte; that with --requeue the tasks
# of a lost node run again on the live ones and the sweep finishes by
# itself, equal again; that with --no-requeue --collect names the lost tasks
# with Slurm's state and --resume finishes them on the two live nodes, equal
# again, a task cancelled while it ran named CANCELLED beside them; and that
# the node, resumed, takes tasks of a later sweep. It prints
# sinfo with the node down and back and a line per node with its tasks.
set -euo pipefail
src=$1
tool=$2
work=$3
cluster=$src/scripts/slurm-cluster.sh
state=$work/cluster
started=$(date +%s)
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
on=("$cluster" exec "$state")
on_ctl() { "${on[@]}" "$@"; }
mapfile -t nodes < <("$cluster" nodes)
lost=${nodes[1]}

rm -rf "$work"
mkdir -p "$work"
cd "$work"
trap '"$cluster" stop "$state"' EXIT

# ---- the cluster: starts once, a second start finds it running
"$cluster" start "$state"
"$cluster" start "$state" | grep -qx "slurm-cluster: already running in $state" || fail "second start"
# One munge key for every machine, readable by munge alone.
[ "$(stat -c '%a %U' "$state/key/munge.key")" = "400 munge" ] || fail "munge key: $(stat -c '%a %U' "$state/key/munge.key")"
# Names and addresses in use are refused, and the running cluster is left alone.
rc=0
"$cluster" start "$work/other" 2> taken.err || rc=$?
[ "$rc" -eq 1 ] && grep -q "cannot start: already in use: namespace ${nodes[0]%-n1}-ctl" taken.err ||
  fail "a start over a running cluster's names: exit $rc, $(cat taken.err)"
rc=0
VIMORATAG_CLUSTER_NAME=vtcother "$cluster" start "$work/other" 2> taken.err || rc=$?
[ "$rc" -eq 1 ] && grep -q "cannot start: already in use: addresses of " taken.err ||
  fail "a start over a running cluster's addresses: exit $rc, $(cat taken.err)"
ip netns list | grep -q vtcother && fail "a refused start left a namespace"
[ "$(on_ctl sinfo -h -o %t)" = idle ] || fail "the cluster was disturbed by a refused start"

# Each daemon listens on its own address inside its namespace, nothing on
# the host; no namespace has a route off its own network.
ctl=$(sed -n 's/^SlurmctldHost=\([^(]*\)(\(.*\))$/\1 \2/p' "$state/slurm.conf")
read -r ctl_name ctl_addr <<< "$ctl"
ip netns exec "$ctl_name" bash "$src/tests/cli/slurm_listen.sh" --all "$ctl_addr:6817" || fail "controller listeners"
for node in "${nodes[@]}"; do
  addr=$(sed -n "s/^NodeName=$node NodeAddr=\([^ ]*\) .*/\1/p" "$state/slurm.conf")
  ip netns exec "$node" bash "$src/tests/cli/slurm_listen.sh" --all "$addr:6818" || fail "$node listeners"
  [ -z "$(ip -n "$node" route show default)" ] || fail "$node has a default route"
done
for pid in $(ss -H -ltunp | grep -o 'pid=[0-9]*' | cut -d= -f2 | sort -u); do
  for node in "$ctl_name" "${nodes[@]}"; do
    [ "$(readlink "/proc/$pid/ns/net")" = "$(readlink "/proc/$(cat "$state/machines/$node/init.pid")/ns/net")" ] &&
      fail "process $pid of $node listens on the host"
  done
done
echo "listening: each daemon on its own address inside its namespace, nothing on the host"

# ---- the sessions and labels; the local engine's results to compare with
for i in 1 2 3 4 5 6; do cp "$src/samples/sample.jsonl" "s$i.jsonl"; done
python3 - << 'EOF'
import json
for name, sessions in (("small", 3), ("big", 6)):
    with open(name + "-labels.jsonl", "w") as out:
        for i in range(1, sessions + 1):
            print(json.dumps({"session": "s%d.jsonl" % i, "id": 2, "best": 50, "tolerance": 5}), file=out)
            print(json.dumps({"session": "s%d.jsonl" % i, "id": 1, "best": 20 + i, "tolerance": 10}), file=out)
EOF
small=(--labels small-labels.jsonl --vary motionThresh1=0.5,1.0,1.4 --vary darkDisable=0,1)
small_sessions=(s1.jsonl s2.jsonl s3.jsonl)
# Tasks of some seconds each, so that the node is lost while one runs.
big=(--labels big-labels.jsonl --vary motionThresh1=0.5:1.5:0.005 --vary darkDisable=0,1)
big_sessions=(s1.jsonl s2.jsonl s3.jsonl s4.jsonl s5.jsonl s6.jsonl)
"$tool" sweep "${small[@]}" -o small-local.jsonl "${small_sessions[@]}" 2> /dev/null || fail "local small sweep"
"$tool" sweep "${big[@]}" -o big-local.jsonl "${big_sessions[@]}" 2> /dev/null || fail "local big sweep"
[ "$(wc -l < big-local.jsonl)" -eq 402 ] || fail "the big sweep: expected 402 variants"

# The node each array task of a job ran on, as "NODE TASK" lines.
task_nodes() {
  on_ctl scontrol -o show job "$1" | sed -n 's/.* ArrayTaskId=\([0-9]*\) .* BatchHost=\([^ ]*\) .*/\2 \1/p'
}
# A line per node with its tasks.
print_task_nodes() {
  local label=$1 job=$2 node
  for node in "${nodes[@]}"; do
    echo "  $label job $job: $node: tasks $(task_nodes "$job" | awk -v n="$node" '$1 == n {print $2}' | sort -n |
      tr '\n' ' ')"
  done
}
job_of() { tail -n 1 "$1/jobs.txt"; }
wait_node() {
  local node=$1 want=$2
  for _ in $(seq 120); do
    [ "$(on_ctl sinfo -h -N -n "$node" -o %t)" = "$want" ] && return 0
    sleep 1
  done
  fail "$node not $want after 120 s: $(on_ctl sinfo -h -N -n "$node" -o %t)"
}
# Waits until a task of the job runs on the node, and returns its number.
running_on() {
  local job=$1 node=$2 task
  for _ in $(seq 600); do
    task=$(on_ctl squeue -h -j "$job" -t RUNNING -o "%N %K" 2> /dev/null | awk -v n="$node" '$1 == n {print $2}' | head -1)
    [ -n "$task" ] && { echo "$task"; return 0; }
    sleep 0.1
  done
  return 1
}
wait_job() {
  for _ in $(seq 1200); do
    on_ctl squeue -h -j "$1" 2> /dev/null | grep -q . || return 0
    sleep 0.2
  done
  fail "job $1 still queued after 240 s"
}
lose_node() {
  "$cluster" lose "$state" "$lost"
  wait_node "$lost" 'down*'
  echo "sinfo with $lost lost:"
  on_ctl sinfo -N -o "  %N %t %E"
}
revive_node() {
  "$cluster" revive "$state" "$lost"
  on_ctl scontrol update nodename="$lost" state=resume
  wait_node "$lost" idle
  echo "sinfo with $lost back:"
  on_ctl sinfo -N -o "  %N %t %E"
}

# ---- a sweep spread over the three nodes equals the local engine
timeout 120 "${on[@]}" "$tool" sweep "${small[@]}" --engine slurm --shared "$work/small" --wait -o small-slurm.jsonl \
  "${small_sessions[@]}" > /dev/null 2> small.err || { cat small.err >&2; fail "small sweep"; }
cmp small-local.jsonl small-slurm.jsonl || fail "the sweep over three nodes differs from the local engine's"
echo "byte for byte: small-slurm.jsonl = small-local.jsonl (cmp)"
print_task_nodes small "$(job_of small)"
[ "$(task_nodes "$(job_of small)" | awk '{print $1}' | sort -u | wc -l)" -eq 3 ] || fail "not every node had a task"

# ---- with requeue: the lost node's task runs again elsewhere; the sweep ends by itself
timeout 300 "${on[@]}" "$tool" sweep "${big[@]}" --engine slurm --requeue --shared "$work/requeue" --wait \
  -o requeue.jsonl "${big_sessions[@]}" > /dev/null 2> requeue.err &
sweep=$!
for _ in $(seq 100); do [ -s "$work/requeue/jobs.txt" ] && break; sleep 0.1; done
[ -s "$work/requeue/jobs.txt" ] || fail "the sweep with --wait recorded no job while waiting"
job=$(job_of "$work/requeue")
task=$(running_on "$job" "$lost") || fail "no task of job $job ran on $lost"
grep -qx requeue "$work/requeue/requeue.txt" ||
  fail "the requeue choice is not kept"
lose_node
[ ! -e "$work/requeue/parts/task-$task.jsonl" ] || fail "task $task finished before $lost was lost"
wait "$sweep" || { cat requeue.err >&2; fail "the sweep with requeue did not finish by itself"; }
cmp big-local.jsonl requeue.jsonl || fail "the requeued sweep differs from the local engine's"
echo "requeue: task $task of job $job lost with $lost, run again on $(task_nodes "$job" | awk -v t="$task" '$2 == t {print $1}')"
echo "byte for byte: requeue.jsonl = big-local.jsonl (cmp)"
print_task_nodes requeue "$job"
revive_node

# ---- without requeue: --collect names the lost tasks, --resume finishes them
on_ctl "$tool" sweep "${big[@]}" --engine slurm --no-requeue --shared "$work/norequeue" "${big_sessions[@]}" \
  > /dev/null 2> norequeue.err || { cat norequeue.err >&2; fail "the sweep without requeue"; }
job=$(job_of "$work/norequeue")
task=$(running_on "$job" "$lost") || fail "no task of job $job ran on $lost"
# Meanwhile the task is running, and --collect says so.
rc=0
on_ctl "$tool" sweep --collect "$work/norequeue" -o norequeue.jsonl 2> running.err || rc=$?
[ "$rc" -eq 1 ] || fail "collect of a running sweep: exit $rc"
grep -q "^vimoratag sweep: task $task: still running: RUNNING (job ${job}_$task on $lost); no results yet " \
  running.err || fail "collect of a running task: $(cat running.err)"
# A task of another node is cancelled while it runs, as a user's scancel does.
killed=$(running_on "$job" "${nodes[2]}") || fail "no task of job $job ran on ${nodes[2]}"
on_ctl scancel "${job}_$killed"
lose_node
wait_job "$job"
rc=0
on_ctl "$tool" sweep --collect "$work/norequeue" -o norequeue.jsonl 2> collect.err || rc=$?
[ "$rc" -eq 1 ] && [ ! -e norequeue.jsonl ] || fail "collect with tasks lost: exit $rc"
echo "collect with $lost lost:"
sed 's/^/  /' collect.err
log=$work/norequeue/logs/task-$task.log
expected="vimoratag sweep: task $task: NODE_FAIL (job ${job}_$task on $lost); the task wrote no exit status (killed, or its node lost); no results ($work/norequeue/parts/task-$task.jsonl); log $log"
grep -qxF "$expected is empty" collect.err || grep -qxF "$expected ends:" collect.err ||
  fail "collect did not name lost task $task: $(cat collect.err)"
# Slurm ends the cancelled task's batch script with it, or lets it write the
# signal that ended the task first.
grep -qE "^vimoratag sweep: task $killed: CANCELLED \(job ${job}_$killed on ${nodes[2]}, exit code [0-9]+:[0-9]+\); (the task wrote no exit status \(killed, or its node lost\)|the task was ended by signal 15 on ${nodes[2]}); no results " collect.err ||
  fail "collect did not name cancelled task $killed: $(cat collect.err)"
[ "$(grep -c '^vimoratag sweep: task ' collect.err)" -eq 2 ] || fail "collect names other tasks too"
timeout 300 "${on[@]}" "$tool" sweep --resume "$work/norequeue" --wait > /dev/null 2> resume.err ||
  { cat resume.err >&2; fail "resume"; }
grep -q "(not requeued if their node is lost)" resume.err || fail "resume did not keep --no-requeue: $(cat resume.err)"
first=$((task < killed ? task : killed))
second=$((task < killed ? killed : task))
sep=,
[ "$second" -eq $((first + 1)) ] && sep=-
grep -qx "vimoratag sweep: resuming tasks $first$sep$second" resume.err || fail "resume: $(cat resume.err)"
resumed=$(job_of "$work/norequeue")
on_ctl "$tool" sweep --collect "$work/norequeue" -o norequeue.jsonl 2> /dev/null || fail "collect after resume"
cmp big-local.jsonl norequeue.jsonl || fail "the resumed sweep differs from the local engine's"
echo "byte for byte: norequeue.jsonl = big-local.jsonl (cmp)"
print_task_nodes no-requeue "$job"
print_task_nodes resume "$resumed"
task_nodes "$resumed" | grep -q "^$lost " && fail "the resume ran a task on the lost node"

# ---- the node back takes tasks again
revive_node
timeout 120 "${on[@]}" "$tool" sweep "${small[@]}" --engine slurm --shared "$work/again" --wait -o again.jsonl \
  "${small_sessions[@]}" > /dev/null 2> again.err || { cat again.err >&2; fail "sweep after the node came back"; }
cmp small-local.jsonl again.jsonl || fail "the sweep after the node came back differs"
print_task_nodes again "$(job_of again)"
task_nodes "$(job_of again)" | grep -q "^$lost " || fail "$lost took no task after it came back"

# ---- the cluster stops, twice, and leaves nothing behind
"$cluster" stop "$state"
"$cluster" stop "$state"
trap - EXIT
left=$( (ip netns list; ip -o link show) | grep -E "(^| )${nodes[0]%-n1}-" || true)
[ -z "$left" ] || fail "left behind: $left"
for p in /proc/[0-9]*; do
  case "$(cat "$p/cmdline" 2> /dev/null | tr '\0' ' ')" in
    *"$state"*) fail "left running: $(tr '\0' ' ' < "$p/cmdline")" ;;
  esac
done
echo "slurm cluster: three nodes, one lost twice, results equal to the local engine's; $(($(date +%s) - started)) s"
