#!/usr/bin/env bash
# A one-node Slurm cluster on this machine, set up and torn down here: a private munge daemon
# and key, a controller and a node daemon on 127.0.0.1 with free ports and no cgroups, state in
# a temporary folder. It runs a small catalogue through tools/slurm/submit.sh (job array of
# shards, then the merge) and checks that the merged report is the one a local run writes.
#   slurm-cluster.sh CANDY-SIM ASSET-DIR REPO-DIR
set -euo pipefail
sim="$1" assets="$2" repo="$3"
for p in munged slurmctld slurmd sbatch sinfo; do
  command -v "$p" > /dev/null || { echo "SKIP: $p is not installed (packages slurm-wlm, munge)"; exit 77; }
done

tmp="$(mktemp -d /tmp/candy-slurm-XXXXXX)"
chmod 755 "$tmp"
cleanup() {
  for f in "$tmp/slurmd.pid" "$tmp/slurmctld.pid" "$tmp/munge/munged.pid"; do
    [ -s "$f" ] && kill "$(cat "$f")" 2> /dev/null || true
  done
  sleep 0.5
  for f in "$tmp/slurmd.pid" "$tmp/slurmctld.pid" "$tmp/munge/munged.pid"; do
    [ -s "$f" ] && kill -9 "$(cat "$f")" 2> /dev/null || true
  done
  if [ "${keep:-0}" = 1 ]; then echo "logs kept in $tmp"; else rm -rf "$tmp"; fi
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for log in "$tmp"/slurmctld.log "$tmp"/slurmd.log "$tmp"/run/*.log; do
    [ -f "$log" ] && { echo "== $log"; tail -n 30 "$log"; }
  done
  exit 1
}

# munge with its own key and socket: nothing of the machine's own set-up is used or changed.
mkdir -m 700 "$tmp/munge"
head -c 1024 /dev/urandom > "$tmp/munge/munge.key"
chmod 400 "$tmp/munge/munge.key"
sock="$tmp/munge/munge.socket"
munged --force --key-file="$tmp/munge/munge.key" --socket="$sock" --pid-file="$tmp/munge/munged.pid" \
  --log-file="$tmp/munge/munged.log" --seed-file="$tmp/munge/munged.seed" || fail "munged did not start"
munge -S "$sock" -n | unmunge -S "$sock" > /dev/null || fail "munge does not work"

free_port() {
  local p
  for _ in $(seq 200); do
    p=$((20000 + RANDOM % 30000))
    if ! (exec 3<> "/dev/tcp/127.0.0.1/$p") 2> /dev/null; then echo "$p"; return; fi
  done
  return 1
}
host="$(hostname -s)"
user="$(id -un)"
ctld_port="$(free_port)"
slurmd_port="$(free_port)"
while [ "$slurmd_port" = "$ctld_port" ]; do slurmd_port="$(free_port)"; done
mkdir -p "$tmp/state" "$tmp/spool" "$tmp/run"
export SLURM_CONF="$tmp/slurm.conf"
cat > "$SLURM_CONF" << CONF
ClusterName=candytest
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=$user
SlurmdUser=$user
AuthType=auth/munge
AuthInfo=socket=$sock
CredType=cred/munge
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
SwitchType=switch/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
StateSaveLocation=$tmp/state
SlurmdSpoolDir=$tmp/spool
SlurmctldPidFile=$tmp/slurmctld.pid
SlurmdPidFile=$tmp/slurmd.pid
SlurmctldLogFile=$tmp/slurmctld.log
SlurmdLogFile=$tmp/slurmd.log
SlurmctldTimeout=30
SlurmdTimeout=30
NodeName=$host NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=candy Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
slurmctld -f "$SLURM_CONF" || fail "slurmctld did not start"
slurmd -f "$SLURM_CONF" || fail "slurmd did not start"
for _ in $(seq 60); do
  state="$(sinfo -h -N -o %t 2> /dev/null || true)"
  [ "$state" = "idle" ] && break
  sleep 0.5
done
[ "$state" = "idle" ] || fail "the node is not idle (sinfo says \"$state\")"

# A small catalogue: two levels, a cohort with the lookahead bot, a designed curve.
printf '# designed\n2 90%%\n3 0.8\n' > "$tmp/curve.txt"
args=(--assets "$assets" --levels 2-3 --runs 3 --cohort greedy,score-chaser --width 4 --seed 7
  --curve "$tmp/curve.txt")
"$sim" "${args[@]}" --progress none --json "$tmp/local.json" --plot "$tmp/local.svg" > "$tmp/local.txt" \
  || fail "the local run failed"
"$repo/tools/slurm/submit.sh" --shards 3 --out "$tmp/run" --sim "$sim" --wait --sbatch --cpus-per-task=1 \
  -- "${args[@]}" || fail "the cluster run failed"
for f in txt json svg; do
  cmp "$tmp/local.$f" "$tmp/run/report.$f" || fail "report.$f of the cluster differs from the local one"
done
for i in 0 1 2; do [ -s "$tmp/run/part-$i.json" ] || fail "shard $i left no partial report"; done
echo "PASS: the merged report of 3 Slurm shards equals the local run's"
