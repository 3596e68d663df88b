#!/usr/bin/env bash
# Soak: candy-sim of the sanitizer build (ASan, LSan, UBSan) over every shipped level with every
# bot and many seeds. Passes when no run crashes, hangs or ends in any other fault and no
# sanitizer reports anything. Not part of CI: at the default size (4 bots x 20 levels x 125
# seeds = 10,000 runs) it takes about an hour on four cores.
#   tools/soak.sh [RUNS_PER_LEVEL_AND_BOT]
#   (JOBS=N runs played at once, BOTS="greedy random" to choose, SIM=... another candy-sim build)
set -uo pipefail
cd "$(dirname "$0")/.."
runs="${1:-125}"
jobs="${JOBS:-$(nproc)}"
bots=(${BOTS:-greedy random cautious lookahead})
sim="${SIM:-build/test/bin/candy-sim}"
if [ ! -x "$sim" ]; then
  cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DCANDY_SANITIZE=ON > /dev/null && \
    cmake --build build/test -j"$jobs" --target candy-sim || exit 2
fi
out="${OUT:-build/soak}"
rm -rf "$out" && mkdir -p "$out"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
total=0 bad=0
for bot in "${bots[@]}"; do
  start=$(date +%s)
  "$sim" --runs "$runs" --bot "$bot" --jobs "$jobs" --seed 1 --json "$out/$bot.json" \
    --replays "$out/replays-$bot" --progress none > "$out/$bot.log" 2>&1
  status=$?
  read -r n faults < <(python3 -c 'import json,sys; t=json.load(open(sys.argv[1]))["totals"]; print(t["runs"], t["faults"])' \
    "$out/$bot.json" 2>/dev/null || echo "0 -1")
  reports=$(grep -cE "ERROR: (Address|Leak)Sanitizer|runtime error:" "$out/$bot.log")
  echo "$bot: $n runs, $faults faults, $reports sanitizer reports, exit $status, $(( $(date +%s) - start )) s"
  total=$((total + n))
  if [ "$status" -ne 0 ] || [ "$faults" -ne 0 ] || [ "$reports" -ne 0 ]; then bad=$((bad + 1)); fi
done
if [ "$bad" -ne 0 ]; then
  echo "soak: FAILED ($total runs; see $out/*.log and the replays in $out/replays-*)"
  exit 1
fi
echo "soak: $total runs, no crash, hang, leak or fault"
