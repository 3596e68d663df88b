#!/usr/bin/env bash
# One task of the candy-sim job array: plays shard $SLURM_ARRAY_TASK_ID of $CANDY_SIM_SHARDS and
# writes its partial report into the run folder. submit.sh sets the environment and the folder.
#SBATCH --job-name=candy-sim
set -euo pipefail
dir="${CANDY_SIM_DIR:?run folder (set by submit.sh)}"
shards="${CANDY_SIM_SHARDS:?number of shards (set by submit.sh)}"
task="${SLURM_ARRAY_TASK_ID:?not a job-array task}"
# The arguments, one per line, exactly as given to submit.sh: no word splitting, no globbing.
mapfile -t args < "$dir/args"
jobs="${SLURM_CPUS_PER_TASK:-$(nproc)}"
exec "${CANDY_SIM:?candy-sim program}" "${args[@]}" --jobs "$jobs" --progress lines \
  --shard "$task/$shards" --json "$dir/part-$task.json"
