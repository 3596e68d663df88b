#!/usr/bin/env bash
# Checks that every C++ file in the repository is formatted by .clang-format, with the pinned
# clang-format (the major version named in .clang-format). Prints the files that are not and
# exits non-zero. `tools/format-check.sh --fix` formats them in place instead; file arguments
# limit either run to those files.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
candy_install_deps clang-format

pinned="$(sed -n 's/^# Pinned to clang-format \([0-9]*\).*/\1/p' .clang-format)"
if [ -z "$pinned" ]; then
  echo ".clang-format names no pinned clang-format version" >&2
  exit 2
fi
have="$(clang-format --version | sed -n 's/.*clang-format version \([0-9]*\)\..*/\1/p')"
if [ "$have" != "$pinned" ]; then
  echo "clang-format $pinned is pinned, but clang-format is version ${have:-unknown}" >&2
  exit 2
fi

fix=0
if [ "${1:-}" = "--fix" ]; then fix=1; shift; fi
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.cc' '*.hpp')
fi
[ ${#files[@]} -eq 0 ] && exit 0

if [ $fix = 1 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" clang-format -i --style=file
  exit 0
fi
mapfile -t bad < <(printf '%s\0' "${files[@]}" | xargs -0 -n 20 -P "$(nproc)" sh -c \
  'for f; do clang-format --style=file --dry-run --Werror "$f" > /dev/null 2>&1 || echo "$f"; done' sh | sort)
if [ ${#bad[@]} -gt 0 ]; then
  echo "${#bad[@]} of ${#files[@]} C++ files are not formatted (tools/format-check.sh --fix formats them):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "all ${#files[@]} C++ files are formatted"
