#!/usr/bin/env bash
# The browser build's download, as a phone on a "Fast 4G" line fetches it (every file gzipped):
# prints the size file by file and the time to the first frame, and fails when the whole download
# is over its goal of 2.5 MB.
#   bench/web-download.sh [SITE]   (default build/web/site; needs ./test's npm packages)
set -euo pipefail
cd "$(dirname "$0")/.."
site="${1:-build/web/site}"
goal=2500000
out=$(NODE_PATH="$PWD/build/test/npm-web/node_modules" node web/test/download-test.mjs --site "$site" --only progress)
echo "$out" | grep -v '^candy-download-gzipped-bytes'
bytes=$(echo "$out" | sed -n 's/^candy-download-gzipped-bytes //p')
[ -n "$bytes" ] || { echo "web-download: no size measured"; exit 1; }
if [ "$bytes" -gt "$goal" ]; then
  echo "web-download: $bytes bytes gzipped, over the goal of $goal"
  exit 1
fi
echo "web-download: $bytes bytes gzipped (goal $goal)"
