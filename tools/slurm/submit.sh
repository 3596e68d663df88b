#!/usr/bin/env bash
# Submits a candy-sim run to Slurm as a job array of shards and a merge job that waits for them.
#
#   tools/slurm/submit.sh [--shards N] [--out DIR] [--sim PROGRAM] [--wait] [--sbatch ARG]... \
#       -- CANDY-SIM ARGUMENTS...
#
# The run folder (default ./candy-sim-run) gets part-I.json from every shard, their logs, and
# report.txt, report.json and report.svg from the merge. The program, its asset folder and the
# run folder must be reachable under the same paths from every node (a shared file system).
# --sbatch passes one argument to both sbatch calls (e.g. --sbatch --partition=batch).
# With --wait the script returns when the merge is done, with its exit status.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
shards=4
out="candy-sim-run"
sim="$(command -v candy-sim || true)"
wait=0
sb=()
while [ $# -gt 0 ]; do
  case "$1" in
    --shards) shards="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --sim) sim="$2"; shift 2 ;;
    --wait) wait=1; shift ;;
    --sbatch) sb+=("$2"); shift 2 ;;
    --) shift; break ;;
    *) echo "submit.sh: unknown option $1 (candy-sim's own options go after --)" >&2; exit 2 ;;
  esac
done
[[ "$shards" =~ ^[1-9][0-9]*$ ]] || { echo "submit.sh: --shards needs a whole number >= 1" >&2; exit 2; }
[ -x "$sim" ] || { echo "submit.sh: no candy-sim program (give --sim PATH)" >&2; exit 2; }
for a in "$@"; do
  case "$a" in
    --shard|--shard=*|--merge|--merge=*|--json|--json=*|--plot|--plot=*|--tune)
      echo "submit.sh: $a is set by the job itself; leave it out" >&2; exit 2 ;;
  esac
done
mkdir -p "$out"
out="$(cd "$out" && pwd)"
sim="$(cd "$(dirname "$sim")" && pwd)/$(basename "$sim")"
rm -f "$out"/part-*.json "$out"/report.* "$out"/curve
printf '%s\n' "$@" > "$out/args"
# The merge reads the designed curve, if any, to flag the levels that miss it.
prev=""
for a in "$@"; do
  [ "$prev" = "--curve" ] && (cd "$(dirname "$a")" && echo "$(pwd)/$(basename "$a")") > "$out/curve"
  case "$a" in --curve=*) f="${a#--curve=}"; (cd "$(dirname "$f")" && echo "$(pwd)/$(basename "$f")") > "$out/curve" ;; esac
  prev="$a"
done
# Check the command line once here rather than in every shard.
"$sim" "$@" --help > /dev/null
export CANDY_SIM="$sim" CANDY_SIM_DIR="$out" CANDY_SIM_SHARDS="$shards"
array=$(sbatch --parsable "${sb[@]}" --array="0-$((shards - 1))" --output="$out/shard-%a.log" \
  --export=ALL "$here/shard.sbatch")
array="${array%%;*}"
echo "submitted shards: job $array (array 0-$((shards - 1)))"
merge_args=(--parsable "${sb[@]}" --dependency="afterok:$array" --kill-on-invalid-dep=yes
  --output="$out/merge.log" --export=ALL)
if [ "$wait" = 1 ]; then
  set +e
  sbatch "${merge_args[@]}" --wait "$here/merge.sbatch" > /dev/null
  status=$?
  set -e
  if [ $status -ne 0 ]; then
    echo "submit.sh: the merge did not succeed (status $status); see $out/shard-*.log and $out/merge.log" >&2
    exit 1
  fi
  echo "report: $out/report.txt, $out/report.json, $out/report.svg"
else
  merge=$(sbatch "${merge_args[@]}" "$here/merge.sbatch")
  echo "submitted merge: job ${merge%%;*}; the report will be in $out/report.txt"
fi
