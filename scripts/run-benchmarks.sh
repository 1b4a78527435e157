#!/usr/bin/env bash
# Runs every benchmark on the 250,000-animal sample herd (written once into the build folder).
set -euo pipefail
build=${1:-build-bench}
data="${RANCHLY_BENCH_DATA:-$PWD/$build/sample-250k}"
if [ ! -f "$data/databases/Ranchly.mdb" ]; then
  echo "Writing the sample herd (250,000 animals, 2,500,000 events) to $data"
  "$build/ranchly-sample" "$data" 250000 2500000
fi
export RANCHLY_BENCH_DATA="$data"
export QT_QPA_PLATFORM=offscreen
status=0
for b in "$build"/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true || status=1
done
exit $status
