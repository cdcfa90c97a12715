#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz (the fuzz preset: clang with ASan+UBSan) and runs each for
# SECONDS (default 300). New inputs go to build/fuzz/corpus/<target> (the seeds in tests/fuzz/corpus
# are read, never written); a crashing input is written to build/fuzz/crashes/<target>/ and the script
# fails: fix the fault, then copy the input into tests/fuzz/regressions/<target>/ so every test run
# replays it.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-300}"
shift || true

scripts/setup.sh fuzz

targets=("$@")
if ((${#targets[@]} == 0)); then
  for src in tests/fuzz/*_fuzz.cpp; do
    name="$(basename "$src" _fuzz.cpp)"
    targets+=("$name")
  done
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
failed=()
for t in "${targets[@]}"; do
  corpus="build/fuzz/corpus/$t"
  crashes="build/fuzz/crashes/$t"
  mkdir -p "$corpus" "$crashes"
  echo "fuzz: $t for ${SECONDS_EACH}s"
  # Past crashes first: each must run clean before new inputs are tried.
  if compgen -G "tests/fuzz/regressions/$t/*" >/dev/null; then
    "build/fuzz/fuzz_$t" tests/fuzz/regressions/"$t"/* >"$crashes/replay.log" 2>&1 ||
      { echo "fuzz: $t fails on a past crash (build/fuzz/crashes/$t/replay.log)"; failed+=("$t"); continue; }
  fi
  if ! "build/fuzz/fuzz_$t" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" "tests/fuzz/corpus/$t" >"$crashes/run.log" 2>&1; then
    echo "fuzz: $t found a fault; see build/fuzz/crashes/$t/ (run.log and the input)"
    tail -n 40 "$crashes/run.log"
    failed+=("$t")
  else
    grep -E "^stat::number_of_executed_units|^Done" "$crashes/run.log" | tr '\n' ' '
    echo
  fi
done
if ((${#failed[@]})); then
  echo "fuzz: faults in ${failed[*]}"
  exit 1
fi
