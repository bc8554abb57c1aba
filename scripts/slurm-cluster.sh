#!/usr/bin/env bash
# A real Slurm of one controller and three compute nodes on this machine, for
# CI and for trying what a sweep does when a node is lost:
#   scripts/slurm-cluster.sh start DIR        starts the cluster (state, logs
#                                             and key under DIR); waits until
#                                             every node is idle
#   scripts/slurm-cluster.sh stop DIR         stops it and removes every
#                                             namespace, link and bridge it made
#   scripts/slurm-cluster.sh exec DIR CMD...  runs CMD on the controller (its
#                                             network namespace, SLURM_CONF set):
#                                             sbatch, sinfo, the sweep
#   scripts/slurm-cluster.sh lose DIR NODE    kills the node's first process
#                                             (kill -9: everything in its PID
#                                             namespace ends with it) and takes
#                                             its link down
#   scripts/slurm-cluster.sh revive DIR NODE  its link up and its daemons
#                                             started again (Slurm keeps the node
#                                             down until `scontrol update
#                                             nodename=NODE state=resume`)
#   scripts/slurm-cluster.sh nodes            the compute nodes' names
# Installs nothing (scripts/install-ci-deps.sh installs slurm-wlm, munge,
# iproute2 and util-linux). Run as root.
#
# Each machine of the cluster is a network namespace of its own (a veth pair
# to a bridge that has no address; the test range below exists only inside
# the namespaces, and nothing routes off the machine), a PID namespace of
# its own (unshare --pid --fork, so killing its first process ends its
# slurmd, slurmstepd and tasks together), a host name of its own (a UTS
# namespace) and a munge daemon of its own; the munge key is one, generated
# under DIR with mode 0400. Every daemon binds its own address only
# (CommunicationParameters=NoCtldInAddrAny,NoInAddrAny). The filesystem is
# the host's, so DIR and any folder a sweep shares lie at the same path on
# every node. A node's munge socket is its own folder bind-mounted, inside
# its mount namespace, over the path slurm.conf names; outside the nodes
# that path is the controller's socket.
#
# VIMORATAG_CLUSTER_NAME (default "vtc", letters and digits, at most 8)
# prefixes every name: the namespaces NAME-ctl and NAME-n1..3, their veths
# (the host's ends have those names too) and the bridge NAME-br. The
# addresses are VIMORATAG_CLUSTER_NET.10 for the controller and .11 to .13
# for the nodes (default 198.18.77, of the 198.18.0.0/15 range set aside for
# testing). The start refuses (exit 1) when any of these names or addresses
# is already in use.
set -euo pipefail

usage() {
  echo "usage: $0 start|stop DIR | exec DIR CMD... | lose|revive DIR NODE | nodes (DIR absolute, without spaces)" >&2
  exit 2
}

prefix=${VIMORATAG_CLUSTER_NAME:-vtc}
net=${VIMORATAG_CLUSTER_NET:-198.18.77}
[[ "$prefix" =~ ^[a-z][a-z0-9]{0,7}$ ]] || { echo "slurm-cluster: VIMORATAG_CLUSTER_NAME: letters and digits, at most 8" >&2; exit 2; }
[[ "$net" =~ ^[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}$ ]] || { echo "slurm-cluster: VIMORATAG_CLUSTER_NET: three numbers, as 198.18.77" >&2; exit 2; }

ctl=$prefix-ctl
nodes=("$prefix-n1" "$prefix-n2" "$prefix-n3")
machines=("$ctl" "${nodes[@]}")
bridge=$prefix-br

address_of() {
  case "$1" in
    "$ctl") echo "$net.10" ;;
    "${nodes[0]}") echo "$net.11" ;;
    "${nodes[1]}") echo "$net.12" ;;
    "${nodes[2]}") echo "$net.13" ;;
    *) return 1 ;;
  esac
}

say() { echo "slurm-cluster: $*"; }
die() {
  echo "slurm-cluster: $*" >&2
  exit 1
}

[ $# -ge 1 ] || usage
action=$1
shift
if [ "$action" = nodes ]; then
  printf '%s\n' "${nodes[@]}"
  exit 0
fi
[ $# -ge 1 ] || usage
dir=$1
shift
# slurm.conf has no quoting for paths; a path it cannot hold is refused.
case "$dir" in
  /*) ;;
  *) usage ;;
esac
if [[ "$dir" =~ [[:space:]\#=\"\'%] ]]; then usage; fi

conf=$dir/slurm.conf
# A unix socket's path has room for 107 bytes.
socket_tail=/munge/munge.socket
if [ $((${#dir} + ${#socket_tail})) -gt 107 ]; then
  echo "slurm-cluster: $dir: too long for munge's socket path in it" >&2
  exit 2
fi
key=$dir/key/munge.key
# The path slurm.conf gives for munge's socket: the controller's folder, over
# which each node mounts its own.
munge_at=$dir/munge

machine_dir() { echo "$dir/machines/$1"; }
init_pid_file() { echo "$(machine_dir "$1")/init.pid"; }

init_pid() {
  local file
  file=$(init_pid_file "$1")
  [ -s "$file" ] && cat "$file"
}

alive() {
  local pid
  pid=$(init_pid "$1") || return 1
  kill -0 "$pid" 2> /dev/null
}

# ---- inside a machine: the first process of its PID namespace

# Runs as PID 1 of the machine's PID namespace (the "_machine" action): its
# host name, its munge socket folder, munged, then slurmctld or slurmd in the
# foreground. TERM stops the daemons in order; when this process ends, the
# kernel ends everything else in the namespace.
machine_main() {
  local name=$1 own munge_dir daemon pid
  own=$(machine_dir "$name")
  hostname "$name"
  # The machines' names resolve to their addresses inside the cluster only.
  mount --bind "$dir/hosts" /etc/hosts
  munge_dir=$munge_at
  if [ "$name" != "$ctl" ]; then
    munge_dir=$own/munge
    mount --bind "$munge_dir" "$munge_at"
  fi
  runuser -u munge -- /usr/sbin/munged --key-file="$key" --socket="$munge_at/munge.socket" \
    --seed-file="$munge_dir/munged.seed" --log-file="$munge_dir/munged.log" --pid-file="$munge_dir/munged.pid"
  if [ "$name" = "$ctl" ]; then
    SLURM_CONF=$conf /usr/sbin/slurmctld -D -c &
  else
    SLURM_CONF=$conf /usr/sbin/slurmd -D &
  fi
  daemon=$!
  trap 'kill -TERM "$daemon" 2> /dev/null' TERM
  # wait returns early when the trap runs; the daemon is then waited for again.
  while kill -0 "$daemon" 2> /dev/null; do wait "$daemon" || true; done
  pid=$(cat "$munge_dir/munged.pid" 2> /dev/null) && kill -TERM "$pid" 2> /dev/null || true
  for _ in $(seq 50); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
  done
}

# ---- from the host

names_taken() {
  local name taken=()
  for name in "${machines[@]}"; do
    if ip netns list | awk '{print $1}' | grep -qx "$name"; then taken+=("namespace $name"); fi
    if ip link show "$name" > /dev/null 2>&1; then taken+=("link $name"); fi
  done
  if ip link show "$bridge" > /dev/null 2>&1; then taken+=("link $bridge"); fi
  # The addresses, on the host or in any namespace of it.
  local addrs
  addrs=$( (ip -o addr show; ip -all netns exec ip -o addr show 2> /dev/null) | grep -F " $net." || true)
  if [ -n "$addrs" ]; then taken+=("addresses of $net.0/24"); fi
  if ip route show | grep -v '^default' | grep -q "^$net\."; then taken+=("a route to $net.0/24"); fi
  if [ ${#taken[@]} -gt 0 ]; then
    local IFS=,
    echo "${taken[*]}"
    return 0
  fi
  return 1
}

# Created objects are recorded as they are made, so that stop removes what
# this cluster made and nothing else.
record() { echo "$1 $2" >> "$dir/created"; }

make_network() {
  ip link add "$bridge" type bridge
  record link "$bridge"
  ip link set "$bridge" up
  local name
  for name in "${machines[@]}"; do
    ip netns add "$name"
    record netns "$name"
    # The host end keeps the machine's name; the other end is eth0 inside.
    ip link add "$name" type veth peer name eth0 netns "$name"
    record link "$name"
    ip link set "$name" master "$bridge" up
    ip -n "$name" link set lo up
    ip -n "$name" addr add "$(address_of "$name")/24" dev eth0
    ip -n "$name" link set eth0 up
  done
}

make_key() {
  install -d -m 0755 "$dir/key"
  # The key is a secret: readable by munge only, never shown.
  if [ ! -s "$key" ]; then mungekey --create --keyfile="$key"; fi
  chown munge:munge "$key"
  chmod 0400 "$key"
}

write_hosts() {
  local name
  {
    echo "127.0.0.1 localhost"
    for name in "${machines[@]}"; do echo "$(address_of "$name") $name"; done
  } > "$dir/hosts"
}

write_conf() {
  local node list=""
  {
    echo "# Written by scripts/slurm-cluster.sh: one controller and three nodes, each in"
    echo "# network and PID namespaces of its own."
    cat << EOF
ClusterName=vimoratag-test
SlurmctldHost=$ctl($(address_of "$ctl"))
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
# A requeued task waits out the credential lifetime before it starts again.
AuthInfo=socket=$munge_at/munge.socket,cred_expire=10
CommunicationParameters=NoCtldInAddrAny,NoInAddrAny
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
# A lost node is noticed within the stage, and stays down until resumed.
SlurmdTimeout=10
ReturnToService=0
# Jobs are requeued after a lost node only when they ask (sbatch --requeue).
JobRequeue=0
# scontrol keeps ended jobs for --collect to ask about.
MinJobAge=600
StateSaveLocation=$dir/ctld
SlurmctldPidFile=$(machine_dir "$ctl")/slurmctld.pid
SlurmctldLogFile=$(machine_dir "$ctl")/slurmctld.log
SlurmdSpoolDir=$dir/machines/%n/spool
SlurmdPidFile=$dir/machines/%n/slurmd.pid
SlurmdLogFile=$dir/machines/%n/slurmd.log
EOF
    for node in "${nodes[@]}"; do
      echo "NodeName=$node NodeAddr=$(address_of "$node") CPUs=1 State=UNKNOWN"
      list+=${list:+,}$node
    done
    echo "PartitionName=test Nodes=$list Default=YES MaxTime=INFINITE State=UP"
  } > "$conf"
}

start_machine() {
  local name=$1 own pid child
  own=$(machine_dir "$name")
  install -d -m 0755 "$own"
  install -d -m 0700 "$own/spool"
  if [ "$name" != "$ctl" ]; then install -d -m 0755 -o munge -g munge "$own/munge"; fi
  # nsenter rather than ip netns exec, which would mount a /sys of its own
  # without the cgroup folders slurmd reads.
  nsenter --net="/run/netns/$name" unshare --pid --fork --mount-proc --uts --propagation private \
    "$0" _machine "$dir" "$name" > "$own/init.log" 2>&1 &
  pid=$!
  # unshare's child is the namespace's first process.
  for _ in $(seq 50); do
    child=$(cat "/proc/$pid/task/$pid/children" 2> /dev/null || true)
    [ -n "$child" ] && break
    sleep 0.1
  done
  [ -n "$child" ] || die "$name: its first process did not start (see $own/init.log)"
  echo "${child%% *}" > "$(init_pid_file "$name")"
}

sinfo_state() {
  ip netns exec "$ctl" env SLURM_CONF="$conf" sinfo -h -N -n "$1" -o %t 2> /dev/null || true
}

wait_idle() {
  local node state
  for node in "${nodes[@]}"; do
    for _ in $(seq 300); do
      state=$(sinfo_state "$node")
      [ "$state" = idle ] && break
      sleep 0.2
    done
    if [ "$state" != idle ]; then
      echo "slurm-cluster: node $node not idle after 60 s (state '${state:-none}'); logs in $dir/machines" >&2
      tail -n 20 "$(machine_dir "$ctl")/slurmctld.log" "$(machine_dir "$node")/slurmd.log" >&2 || true
      return 1
    fi
  done
  say "nodes ${nodes[*]} idle (run Slurm's commands with: $0 exec $dir CMD...)"
}

start() {
  local name running=0 taken
  for name in "${machines[@]}"; do
    if alive "$name"; then running=$((running + 1)); fi
  done
  if [ "$running" -eq ${#machines[@]} ] && wait_idle; then
    say "already running in $dir"
    return 0
  fi
  # What is left of an earlier start that did not finish is removed first.
  [ -e "$dir/created" ] && stop
  if taken=$(names_taken); then die "cannot start: already in use: $taken"; fi
  install -d -m 0755 "$dir" "$dir/machines"
  install -d -m 0700 "$dir/ctld"
  install -d -m 0755 -o munge -g munge "$munge_at"
  : > "$dir/created"
  # A start that fails half-way leaves nothing running.
  trap 'stop' EXIT
  make_network
  make_key
  write_hosts
  write_conf
  for name in "${machines[@]}"; do start_machine "$name"; done
  wait_idle
  trap - EXIT
}

stop_machine() {
  local name=$1 pid
  pid=$(init_pid "$name") || return 0
  if kill -0 "$pid" 2> /dev/null; then
    kill -TERM "$pid" 2> /dev/null || true
    for _ in $(seq 150); do
      kill -0 "$pid" 2> /dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2> /dev/null; then
      echo "slurm-cluster: $name ($pid) did not stop; killing it" >&2
      kill -KILL "$pid" 2> /dev/null || true
    fi
  fi
  rm -f "$(init_pid_file "$name")"
}

stop() {
  local name kind object
  # The nodes first, then the controller.
  for name in "${nodes[@]}" "$ctl"; do stop_machine "$name"; done
  [ -e "$dir/created" ] || return 0
  # Removing a namespace removes the veth inside it and its host end.
  while read -r kind object; do
    case "$kind" in
      netns) ip netns delete "$object" 2> /dev/null || true ;;
    esac
  done < "$dir/created"
  while read -r kind object; do
    case "$kind" in
      link) ip link delete "$object" 2> /dev/null || true ;;
    esac
  done < "$dir/created"
  rm -f "$dir/created"
}

check_node() {
  local node=$1
  address_of "$node" > /dev/null && [ "$node" != "$ctl" ] || die "$node: not one of ${nodes[*]}"
}

# The processes whose PID namespace is the given one.
processes_in() {
  local ns=$1 p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/ns/pid" 2> /dev/null)" = "$ns" ] && echo "${p#/proc/}"
  done
  return 0
}

lose() {
  local node=$1 pid ns left
  check_node "$node"
  pid=$(init_pid "$node") || die "$node is not running"
  ns=$(readlink "/proc/$pid/ns/pid") || die "$node is not running"
  kill -KILL "$pid"
  ip link set "$node" down
  for _ in $(seq 100); do
    left=$(processes_in "$ns")
    [ -z "$left" ] && break
    sleep 0.1
  done
  [ -z "$left" ] || die "$node: processes $left outlived its first process"
  rm -f "$(init_pid_file "$node")"
  say "node $node lost: its first process ($pid) killed, every process of its PID namespace ended, link down"
}

revive() {
  local node=$1
  check_node "$node"
  alive "$node" && die "$node is running"
  ip link set "$node" up
  start_machine "$node"
  say "node $node started again"
}

case "$action" in
  start) [ $# -eq 0 ] || usage; start ;;
  stop) [ $# -eq 0 ] || usage; stop ;;
  exec)
    [ $# -ge 1 ] || usage
    exec ip netns exec "$ctl" env SLURM_CONF="$conf" "$@"
    ;;
  lose) [ $# -eq 1 ] || usage; lose "$1" ;;
  revive) [ $# -eq 1 ] || usage; revive "$1" ;;
  _machine) [ $# -eq 1 ] || usage; machine_main "$1" ;;
  *) usage ;;
esac
