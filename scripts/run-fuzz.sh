#!/usr/bin/env bash
# Runs every fuzz target in the given folder for FUZZ_SECONDS each; fails on the first crash.
# The seed is fixed (FUZZ_SEED) so that a run is a prefix of one known sequence of inputs:
# fuzzing longer with the same seed on a developer machine covers what CI will try.
set -euo pipefail
dir=$(cd "${1:?usage: run-fuzz.sh BUILD_FUZZ_DIR}" && pwd)
secs=${FUZZ_SECONDS:-15}
seed=${FUZZ_SEED:-1}
root=$(cd "$(dirname "$0")/.." && pwd)
shopt -s nullglob
for t in "$dir"/*_fuzz; do
  name=$(basename "$t")
  work=$(mktemp -d)
  seeds=()
  [ -d "$root/fuzz/corpus/$name" ] && seeds=("$root/fuzz/corpus/$name")
  echo "fuzzing $name for ${secs}s"
  (cd "$work" && "$t" -max_total_time="$secs" -seed="$seed" -timeout=10 -rss_limit_mb=2048 \
     -print_final_stats=0 "$work" "${seeds[@]}" >"$work/log" 2>&1) || {
    tail -n 60 "$work/log"; echo "fuzz target $name failed"; exit 1; }
  rm -rf "$work"
done
