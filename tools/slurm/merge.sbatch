#!/usr/bin/env bash
# Runs after every shard of the array succeeded: combines the partial reports into the report a
# single run would have written (report.txt, report.json, report.svg in the run folder).
#SBATCH --job-name=candy-sim-merge
set -euo pipefail
dir="${CANDY_SIM_DIR:?run folder (set by submit.sh)}"
shards="${CANDY_SIM_SHARDS:?number of shards (set by submit.sh)}"
parts=()
for ((i = 0; i < shards; i++)); do parts+=("$dir/part-$i.json"); done
extra=()
[ -s "$dir/curve" ] && extra+=(--curve "$(cat "$dir/curve")")
"${CANDY_SIM:?candy-sim program}" --merge "${parts[@]}" "${extra[@]}" \
  --json "$dir/report.json" --plot "$dir/report.svg" > "$dir/report.txt"
