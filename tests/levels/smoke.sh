#!/usr/bin/env bash
# smoke.sh CANDY_SIM ASSETS WORK: one greedy run of every level file, failing on any fault.
set -euo pipefail
sim="$1" assets="$2" work="$3"
mkdir -p "$work"
levels=$(ls "$assets/gameLevel" | sed -n 's/^\([0-9][0-9]*\)\.json$/\1/p' | sort -n | paste -sd, -)
"$sim" --assets "$assets" --levels "$levels" --runs 1 --seed 7 --bot greedy --think 1 --quiet \
  --json "$work/smoke.json" > "$work/smoke.txt"
python3 - "$work/smoke.json" <<'PY'
import json, sys
report = json.load(open(sys.argv[1]))
bad = [(l["level"], l["faultKinds"]) for l in report["levels"] if l["faults"]]
print("%d levels played, %d with faults" % (len(report["levels"]), len(bad)))
for level, kinds in bad:
    print("level %d: %s" % (level, kinds))
sys.exit(1 if bad or len(report["levels"]) < 1 else 0)
PY
