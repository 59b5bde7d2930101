#!/usr/bin/env bash
# Builds every fuzz target (fuzz/NAME.cpp) in the sanitizer build, build-san/ (tools/sanitizer-build.sh;
# CI has built it already for its sanitizer step), replays each target's corpus (fuzz/corpus/NAME/:
# seeds and the crash inputs kept as regression inputs) once, then fuzzes each target for a short
# fixed time. Any crash, sanitizer report or leak fails the run and leaves the input under
# build-san/findings/NAME/; add it to the corpus once fixed.
#   FUZZ_SECONDS  time per target (default 25)
#   JOBS          build jobs, and targets fuzzed at once (default: all cores)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-25}
jobs=${JOBS:-$(nproc)}
build=build-san

bash tools/sanitizer-build.sh "$build" -- fuzz_targets

export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$PWD/.ci/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# One target: replays its corpus, then fuzzes it. Prints what it found or a short summary, and
# returns 1 when its replay failed, 2 when fuzzing found a fault.
fuzz_target() {
  local name=$1
  local bin=$build/fuzz/$name seeds=fuzz/corpus/$name found=$build/findings/$name work=$build/fuzz-corpus/$name
  rm -rf "$found" "$work"
  mkdir -p "$found" "$work" "$seeds"
  echo "=== fuzz $name: replay $(find "$seeds" -type f | wc -l) inputs, then ${seconds}s ==="
  # Each kept input once: a crash that came back fails here, naming its file.
  if [ -n "$(find "$seeds" -type f -print -quit)" ]; then
    if ! find "$seeds" -type f -print0 | xargs -0 "$bin" -runs=1 -artifact_prefix="$found/" >"$found/replay.log" 2>&1; then
      tail -n 60 "$found/replay.log"
      return 1
    fi
  fi
  # New inputs go to the scratch folder, never into the repository's corpus. Running out of
  # memory or time on an input is not counted as a finding: MEL may loop or grow on purpose.
  # In fork mode libFuzzer exits with the code of the last job it reaped, so a job stopped by the
  # time limit or an ignored out-of-memory input still gives 70-72: a fault is an input written
  # under a crash or leak name, or any other code.
  local rc=0 faults
  "$bin" -fork=1 -ignore_ooms=1 -ignore_timeouts=1 -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
       -max_total_time="$seconds" -artifact_prefix="$found/" -close_fd_mask=1 \
       "$work" "$seeds" >"$found/fuzz.log" 2>&1 || rc=$?
  faults=$(find "$found" -type f \( -name 'crash-*' -o -name 'leak-*' \) | wc -l)
  if [ "$faults" -gt 0 ] || { [ "$rc" -ne 0 ] && [ "$rc" -ne 70 ] && [ "$rc" -ne 71 ] && [ "$rc" -ne 72 ]; }; then
    grep -v NEW_FUNC "$found/fuzz.log" | tail -n 60
    return 2
  fi
  grep -E "^#[0-9]+.*(DONE|INITED)|stat::" "$found/fuzz.log" | tail -n 3 || true
}

# A fuzzing run keeps one core busy: the targets run side by side, one per core (JOBS), each for
# its full time. Each target's report is printed whole once all are done.
mkdir -p "$build/findings"
names=()
for src in fuzz/*.cpp; do
  name=$(basename "$src" .cpp)
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n
  done
  { rc=0; fuzz_target "$name" >"$build/findings/$name.report" 2>&1 || rc=$?; echo "$rc" >"$build/findings/$name.rc"; } &
  names+=("$name")
done
wait

failed=()
for name in "${names[@]}"; do
  cat "$build/findings/$name.report"
  case $(cat "$build/findings/$name.rc") in
    0) ;;
    1) failed+=("$name (replay)") ;;
    *) failed+=("$name") ;;
  esac
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]} (inputs under $build/findings/)"
  exit 1
fi
echo "fuzzing: no faults found"
