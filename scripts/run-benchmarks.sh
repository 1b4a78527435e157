#!/usr/bin/env bash
# Runs every benchmark on the 250,000-animal sample herd (written once into the build folder).
# A benchmark that cannot run (it stops with an error, or skips for want of a sample herd)
# makes the whole run fail: a figure left out must not pass for a figure measured.
set -euo pipefail
build=${1:-build-bench}
data="${RANCHLY_BENCH_DATA:-$PWD/$build/sample-250k}"
if [ ! -f "$data/databases/Ranchly.mdb" ]; then
  echo "Writing the sample herd (250,000 animals, 2,500,000 events) to $data"
  "$build/ranchly-sample" "$data" 250000 2500000
fi
export RANCHLY_BENCH_DATA="$data"
export QT_QPA_PLATFORM=offscreen
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
failed=()
for b in "$build"/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  name=$(basename "$b")
  echo "== $name"
  status=0
  "$b" --benchmark_counters_tabular=true --benchmark_out="$results/$name.json" \
    --benchmark_out_format=json 2>&1 | tee "$results/$name.txt" || status=$?
  if [ "$status" -ne 0 ]; then
    failed+=("$name (exit status $status)")
    continue
  fi
  # A benchmark that skipped with an error reads as a figure otherwise.
  if grep -Eq '"error_occurred": *true' "$results/$name.json" ||
    grep -q 'ERROR OCCURRED' "$results/$name.txt"; then
    failed+=("$name: $(grep -o '"error_message": "[^"]*"' "$results/$name.json" | sort -u |
      sed 's/"error_message": //' | paste -sd, -)")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Benchmarks that could not run:" >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
