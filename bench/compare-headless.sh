#!/usr/bin/env bash
# Before and after, side by side in one run: builds COMMIT (default: main) in a folder of its own,
# (each figure of bench_headless's scene/model table read as two: NAME.scene and NAME.model)
# gives it this tree's bench_headless, then runs the two bench_headless programs in turn ROUNDS
# times (default 3) on the same processor and prints each figure's median for both.
#   bench/compare-headless.sh [COMMIT] [ROUNDS] [KERNEL_BIN]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
commit="${1:-main}"
rounds="${2:-3}"
kernel="${3:-}"
new="$here/build/rel"
old="${TMPDIR:-/tmp}/candy-bench-$(git -C "$here" rev-parse --short "$commit")"
cmake -S "$here" -B "$new" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCANDY_TESTS=OFF > /dev/null
cmake --build "$new" -j6 --target bench_headless > /dev/null
if [ ! -x "$old/build/bin/bench_headless" ]; then
  rm -rf "$old" && mkdir -p "$old/src"
  git -C "$here" archive "$commit" | tar -x -C "$old/src"
  mkdir -p "$old/src/bench/headless"
  cp "$here/bench/headless/main.cpp" "$old/src/bench/headless/"
  cp "$here/bench/CMakeLists.txt" "$old/src/bench/CMakeLists.txt"
  cmake -S "$old/src" -B "$old/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCANDY_TESTS=OFF > /dev/null
  cmake --build "$old/build" -j6 --target bench_headless > /dev/null
fi
args=(--runs 3)
[ -n "$kernel" ] && args+=(--kernel "$kernel")
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
cpu="$(nproc --all)"
pin=$(( cpu > 2 ? cpu - 2 : 0 ))
for r in $(seq "$rounds"); do
  taskset -c "$pin" "$old/build/bin/bench_headless" "${args[@]}" >> "$out/before" 2>&1
  taskset -c "$pin" "$new/bin/bench_headless" "${args[@]}" >> "$out/after" 2>&1
done
printf '%-26s %14s %14s  %s\n' figure "before $commit" after unit
awk -v b="$out/before" -v a="$out/after" '
  function median(list, n,   i, j, t, v) {
    split(list, v, " "); n = length(v)
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  # The side-by-side table ("name scene model unit goal") gives two figures, name.scene and
  # name.model; every other line is "name value unit".
  function keep(file, name, value, unitFrom,   i, u) {
    if (file == b) { B[name] = B[name] " " value; u = $unitFrom; for (i = unitFrom + 1; i <= NF; i++) u = u " " $i; U[name] = u }
    else A[name] = A[name] " " value
    if (!(name in O)) { O[name] = ++k; N[k] = name }
  }
  $1 == "figure" { next }
  $3 ~ /^-?[0-9.]+$/ { keep(FILENAME, $1 ".scene", $2, 4); keep(FILENAME, $1 ".model", $3, 4); next }
  $2 ~ /^-?[0-9.]+$/ { keep(FILENAME, $1, $2, 3) }
  END { for (i = 1; i <= k; i++) printf "%-26s %14.3f %14.3f  %s\n", N[i], median(B[N[i]]), median(A[N[i]]), U[N[i]] }
' "$out/before" "$out/after"
