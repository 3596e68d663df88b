#!/usr/bin/env bash
# Records the golden corpus again from a build: tests/golden/record.sh BUILD_DIR
# Only for a change that alters results on purpose; say in the commit which change it was.
# Every shipped level and the crafted levels in levels/ are played by candy-sim's bots (seed 1),
# level 910 by scripts/910.txt, level 911 by a bot run followed by scripts/911.tail; each replay
# is then played back by candy, whose state dump is kept beside it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: record.sh BUILD_DIR}" && pwd)"
bin="$build/bin"
work="$(mktemp -d /tmp/candy-golden-XXXXXX)"
trap 'rm -rf "$work"' EXIT

# The shipped content with the crafted level files beside the shipped ones (copied: the game
# refuses links that lead out of its content folder).
tree="$work/assets"
cp -r "$build/assets" "$tree"
cp "$here/levels"/*.json "$tree/gameLevel/"

out="$here/replays"
rm -rf "$out"
mkdir -p "$out"
# sim BOT LEVELS: one run per level, its replay kept as replays/LEVEL.replay (with -BOT unless greedy).
sim() {
  local raw="$work/raw-$1"
  "$bin/candy-sim" --assets "$tree" --levels "$2" --runs 1 --seed 1 --bot "$1" --jobs 6 --quiet \
    --replays "$raw" --replays-all > /dev/null
  for f in "$raw"/level-*-seed-1.replay; do
    local n; n="$(basename "$f" | sed 's/^level-\([0-9]*\)-seed-1.replay$/\1/')"
    if [ "$1" = greedy ]; then mv "$f" "$out/$n.replay"; else mv "$f" "$out/$n-$1.replay"; fi
  done
}
# Every shipped level file (N.json) of the content tree.
shipped=$(ls "$build/assets/gameLevel" | sed -n 's/^\([0-9][0-9]*\)\.json$/\1/p' | sort -n | paste -sd, -)
sim greedy "$shipped,901-909,911,912"
sim cautious 901,902,13

# Level 910: the tools, by script.
"$bin/candy" --headless --assets "$tree" --level 910 --seed 1 --script "$here/scripts/910.txt" \
  --profile "$work/p910" --record "$out/910.replay" > /dev/null 2>&1

# Level 911: the bot's run up to the revival offer, then the scripted tail (frames counted from
# the recorded end).
awk -v tail="$here/scripts/911.tail" '
  /^end / { e = $2; while ((getline line < tail) > 0) {
      if (line ~ /^#/ || line == "") continue
      split(line, f, " ")
      if (f[1] == "end") { print "end " e + substr(f[2], 2); continue }
      f[1] = e + substr(f[1], 2); print f[1], f[2], f[3], f[4] }
    next }
  { print }' "$out/911.replay" > "$work/911.replay"
mv "$work/911.replay" "$out/911.replay"

for r in "$out"/*.replay; do
  "$bin/candy" --headless --assets "$tree" --replay "$r" --profile "$work/p-$(basename "$r")" \
    --dump-state "${r%.replay}.dump.json" > /dev/null 2>&1
done
echo "recorded $(ls "$out"/*.replay | wc -l) replays in $out"

# The simulator report the golden test compares against.
"$bin/candy-sim" --assets "$build/assets" --levels 1-20 --runs 1 --seed 11 --jobs 2 --quiet \
  --json "$here/sim-report.json" > /dev/null
echo "recorded $here/sim-report.json"
