#!/usr/bin/env bash
# What a test cluster listens on (ss -ltunp), against what it should:
#   slurm_listen.sh [--all] ADDRESS:PORT...
# Every listening socket of a Slurm or munge process must be one of the
# ADDRESS:PORT given, and each of those must be listened on; with --all
# (inside a namespace of the cluster's own) every listening socket counts,
# whatever its process. Prints what listens and fails on anything else.
set -euo pipefail
all=0
if [ "${1:-}" = --all ]; then
  all=1
  shift
fi
[ $# -ge 1 ] || { echo "usage: $0 [--all] ADDRESS:PORT..." >&2; exit 2; }
listening=$(ss -H -ltunp)
seen=()
status=0
while read -r _ _ _ _ local _ users; do
  [ -n "${local:-}" ] || continue
  if [ "$all" -eq 0 ] && ! [[ "$users" =~ \"(slurmctld|slurmd|slurmstepd|munged)\" ]]; then continue; fi
  seen+=("$local")
  ok=0
  for want in "$@"; do [ "$local" = "$want" ] && ok=1; done
  if [ "$ok" -eq 0 ]; then
    echo "FAIL: listening on $local: $users" >&2
    status=1
  fi
done <<< "$listening"
for want in "$@"; do
  found=0
  for local in "${seen[@]}"; do [ "$local" = "$want" ] && found=1; done
  if [ "$found" -eq 0 ]; then
    echo "FAIL: nothing listens on $want" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "listening: ${seen[*]}"
exit "$status"
