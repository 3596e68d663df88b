#!/usr/bin/env bash
# The include graph between the game's folders (Classes/*/): one line "from -> to  (n includes)"
# for every folder that includes another. With --check it exits non-zero when the graph has a
# cycle that Classes/README.md does not explain: the pairs listed there as "**a ↔ b**" may
# include each other, and what is left once their edges are dropped must have no cycle.
set -euo pipefail
cd "$(dirname "$0")/.."

edges() {
  for dir in Classes/*/; do
    from="$(basename "$dir")"
    grep -ho '^#include "[A-Za-z0-9_]*/' "$dir"*.h "$dir"*.cpp 2>/dev/null |
      sed 's/^#include "//; s|/$||' | while read -r to; do
        if [ "$to" != "$from" ] && [ -d "Classes/$to" ]; then echo "$from $to"; fi
      done
  done | sort | uniq -c | awk '{print $2, $3, $1}'
}

if [ "${1:-}" != "--check" ]; then
  edges | awk '{printf "%-9s -> %-9s (%d includes)\n", $1, $2, $3}'
  exit 0
fi

# The rules (Classes/rules/) are plain values: they include no scene, action, armature or render
# code of the engine, no game folder but data/, and call no process-wide accessor, so they run
# without a Director and two of them can live in one process.
rules_fault=0
if [ -d Classes/rules ]; then
  while IFS= read -r line; do
    echo "rules/ must not depend on scene code: $line" >&2
    rules_fault=1
  done < <(grep -Hn '^#include "' Classes/rules/*.h Classes/rules/*.cpp 2>/dev/null |
    grep -E '#include "engine/(scene|action|armature|render|ui|core|audio|input|platform)/' || true)
  while IFS= read -r line; do
    to="$(echo "$line" | sed 's/.*#include "\([A-Za-z0-9_]*\)\/.*/\1/')"
    if [ "$to" != rules ] && [ "$to" != data ] && [ -d "Classes/$to" ]; then
      echo "rules/ may use data/ alone of the game: $line" >&2
      rules_fault=1
    fi
  done < <(grep -Hn '^#include "[A-Za-z0-9_]*/' Classes/rules/*.h Classes/rules/*.cpp 2>/dev/null || true)
  while IFS= read -r line; do
    echo "rules/ must not reach a process-wide accessor: $line" >&2
    rules_fault=1
  done < <(grep -Hn -E '(getInstance|[Ss]hared[A-Z][A-Za-z]*)[[:space:]]*\(' \
    Classes/rules/*.h Classes/rules/*.cpp 2>/dev/null || true)
fi
if [ "$rules_fault" != 0 ]; then
  echo "keep the rules a model of their own: the level-play layer feeds them and draws what they decide" >&2
  exit 1
fi

# "**a ↔ b**" pairs of the README, one "a b" a line.
explained="$(grep -o '\*\*[a-z]* ↔ [a-z]*\*\*' Classes/README.md | sed 's/\*\*//g; s/ ↔ / /')"
edges | awk -v explained="$explained" '
  BEGIN {
    n = split(explained, lines, "\n")
    for (i = 1; i <= n; i++) { split(lines[i], p, " "); ok[p[1] " " p[2]] = 1; ok[p[2] " " p[1]] = 1 }
  }
  { node[$1] = 1; node[$2] = 1; if (!(($1 " " $2) in ok)) { edge[$1 " " $2] = 1; into[$2]++; outof[$1]++ } }
  END {
    # Peel off folders with nothing left pointing at them, or nothing left they point at;
    # the edges that remain lie on cycles.
    do {
      removed = 0
      for (v in node) {
        if (!(v in done) && (into[v] + 0 == 0 || outof[v] + 0 == 0)) {
          done[v] = 1; removed = 1
          for (e in edge) {
            split(e, p, " ")
            if (p[1] == v || p[2] == v) { into[p[2]]--; outof[p[1]]--; delete edge[e] }
          }
        }
      }
    } while (removed)
    bad = 0
    for (e in edge) { split(e, p, " "); print "unexplained include on a cycle: " p[1] " -> " p[2] > "/dev/stderr"; bad = 1 }
    if (bad) {
      print "break it with an interface, or list the pair in Classes/README.md with the reason" > "/dev/stderr"
      exit 1
    }
    print "the folder include graph has no cycle beyond the pairs Classes/README.md explains"
  }'
