#!/usr/bin/env bash
# A real single-node Slurm on this machine, for CI and for trying a sweep:
#   scripts/slurm-local.sh start DIR    munged, slurmctld and slurmd, all their
#                                       state, logs and key under DIR; waits until
#                                       the node is idle
#   scripts/slurm-local.sh stop DIR     stops the three daemons started for DIR
# Then run Slurm's commands with SLURM_CONF=DIR/slurm.conf. Installs nothing
# (scripts/install-ci-deps.sh installs slurm-wlm and munge). Run as root.
#
# The node is this host by its short name, reached at 127.0.0.1 (the
# daemons bind that address alone, nothing else of the machine's), with the
# CPUs nproc reports; processes are tracked through /proc, tasks are not
# bound and no cgroup is used, so it runs inside containers too. The munge
# daemon is a private one (its own key, socket and seed under DIR), so a
# munged already running on the machine is left alone.
set -euo pipefail

usage() {
  echo "usage: $0 start|stop DIR (an absolute path without spaces)" >&2
  exit 2
}

[ $# -eq 2 ] || usage
action=$1
dir=$2
# slurm.conf has no quoting for paths; a path it cannot hold is refused.
case "$dir" in
  /*) ;;
  *) usage ;;
esac
if [[ "$dir" =~ [[:space:]\#=\"\'] ]]; then usage; fi

munge_dir=$dir/munge
conf=$dir/slurm.conf
node=$(hostname -s)

pid_of() {
  [ -s "$1" ] && cat "$1"
}

# Sends TERM to the process of a pid file and waits for it to end.
stop_daemon() {
  local name=$1 pidfile=$2 pid i
  pid=$(pid_of "$pidfile") || return 0
  if kill -0 "$pid" 2> /dev/null; then
    kill -TERM "$pid" 2> /dev/null || true
    for i in $(seq 100); do
      kill -0 "$pid" 2> /dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2> /dev/null; then
      echo "slurm-local: $name ($pid) did not stop; killing it" >&2
      kill -KILL "$pid" 2> /dev/null || true
    fi
  fi
  rm -f "$pidfile"
}

stop_all() {
  stop_daemon slurmd "$dir/slurmd.pid"
  stop_daemon slurmctld "$dir/slurmctld.pid"
  stop_daemon munged "$munge_dir/munged.pid"
}

start_munge() {
  # Slurm reaches the socket in it; the key inside stays its owner's alone.
  install -d -m 0755 -o munge -g munge "$munge_dir"
  # The key is a secret: readable by its owner only, never shown.
  if [ ! -s "$munge_dir/munge.key" ]; then
    mungekey --create --keyfile="$munge_dir/munge.key"
  fi
  chown munge:munge "$munge_dir/munge.key"
  chmod 0400 "$munge_dir/munge.key"
  runuser -u munge -- /usr/sbin/munged --key-file="$munge_dir/munge.key" --socket="$munge_dir/munge.socket" \
    --seed-file="$munge_dir/munged.seed" --log-file="$munge_dir/munged.log" --pid-file="$munge_dir/munged.pid"
}

write_conf() {
  cat > "$conf" << EOF
# Written by scripts/slurm-local.sh for one node on this host.
ClusterName=vimoratag-local
SlurmctldHost=$node(127.0.0.1)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$munge_dir/munge.socket
# Each daemon binds the loopback address it is given, not every address.
CommunicationParameters=NoCtldInAddrAny,NoInAddrAny
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
ReturnToService=2
SlurmctldPort=${VIMORATAG_SLURMCTLD_PORT:-6817}
SlurmdPort=${VIMORATAG_SLURMD_PORT:-6818}
StateSaveLocation=$dir/ctld
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
NodeName=$node NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=local Nodes=$node Default=YES MaxTime=INFINITE State=UP
EOF
}

wait_idle() {
  local i state
  for i in $(seq 300); do
    state=$(SLURM_CONF=$conf sinfo -h -n "$node" -o %t 2> /dev/null || true)
    if [ "$state" = idle ]; then
      echo "slurm-local: node $node idle (SLURM_CONF=$conf)"
      return 0
    fi
    sleep 0.2
  done
  echo "slurm-local: node $node not idle after 60 s (state '${state:-none}'); logs in $dir" >&2
  tail -n 20 "$dir/slurmctld.log" "$dir/slurmd.log" >&2 || true
  return 1
}

start() {
  install -d -m 0755 "$dir"
  install -d -m 0700 "$dir/ctld" "$dir/spool"
  # A start that fails half-way leaves nothing running.
  trap 'stop_all' ERR
  start_munge
  write_conf
  SLURM_CONF=$conf /usr/sbin/slurmctld -c
  SLURM_CONF=$conf /usr/sbin/slurmd
  wait_idle
  trap - ERR
}

case "$action" in
  start) start ;;
  stop) stop_all ;;
  *) usage ;;
esac
