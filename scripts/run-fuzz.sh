#!/usr/bin/env bash
# Runs every fuzz target in the given folder for FUZZ_SECONDS each, FUZZ_JOBS of them at once
# (default: the number of cores); fails when any target finds a crash.
# The seed is fixed (FUZZ_SEED) so that a run is a prefix of one known sequence of inputs:
# fuzzing longer with the same seed on a developer machine covers what CI will try.
set -euo pipefail
dir=$(cd "${1:?usage: run-fuzz.sh BUILD_FUZZ_DIR}" && pwd)
export secs=${FUZZ_SECONDS:-15}
export seed=${FUZZ_SEED:-1}
export root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${FUZZ_JOBS:-$(nproc)}

fuzz_one() {
  local t=$1 name work
  name=$(basename "$t")
  work=$(mktemp -d)
  local seeds=()
  [ -d "$root/fuzz/corpus/$name" ] && seeds=("$root/fuzz/corpus/$name")
  echo "fuzzing $name for ${secs}s"
  if ! (cd "$work" && "$t" -max_total_time="$secs" -seed="$seed" -timeout=10 -rss_limit_mb=2048 \
          -print_final_stats=0 "$work" "${seeds[@]}" >"$work/log" 2>&1); then
    tail -n 60 "$work/log"; echo "fuzz target $name failed"; rm -rf "$work"; return 1
  fi
  rm -rf "$work"
}
export -f fuzz_one

shopt -s nullglob
targets=("$dir"/*_fuzz)
[ ${#targets[@]} -eq 0 ] && exit 0
printf '%s\0' "${targets[@]}" | xargs -0 -n 1 -P "$jobs" bash -c 'fuzz_one "$1"' _
