#!/usr/bin/env bash
# Regenerates the difficulty report of the shipped levels against their designed curve:
#   tools/levels/report.sh [RUNS] [JOBS]      (default 1000 runs a level, one job per core)
# writes docs/levels/report.json and docs/levels/report.svg from a release build of candy-sim.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs="${1:-1000}"
jobs="${2:-$(nproc)}"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DCANDY_TESTS=OFF -DCANDY_BENCH=OFF > /dev/null
cmake --build build/release -j"$(nproc)" --target candy-sim assets > /dev/null
mkdir -p docs/levels
# The bot and think time the curve is designed for: greedy, 1.5 s before each move (time levels).
build/release/bin/candy-sim --levels 1-99 --runs "$runs" --jobs "$jobs" --bot greedy --think 1.5 \
  --curve assets/gameLevel/curve.txt --json docs/levels/report.json --plot docs/levels/report.svg \
  --progress lines | tee docs/levels/report.txt
# The committed report keeps the per-level figures; every run's result stays out of the repository.
python3 - docs/levels/report.json <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
for level in doc["levels"]:
    level.pop("results", None)
with open(sys.argv[1], "w") as f:
    json.dump(doc, f, indent=1)
    f.write("\n")
PY
