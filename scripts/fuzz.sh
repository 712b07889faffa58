#!/usr/bin/env bash
# Fuzzes each libFuzzer target for a bounded time, from the corpus the tests
# keep, built with clang under AddressSanitizer and UndefinedBehaviorSanitizer
# (in build-fuzz/). `make fuzz` runs it; CI runs it after the tests.
#
#   scripts/fuzz.sh [SECONDS_EACH]        (default: FUZZ_SECONDS, or 60)
#
# The kept corpus is only read: each run works on a copy of it. A crash, a
# failed check, an undefined behaviour, a leak or a timeout fails the run, and
# the input that did it is printed (base64) in the log. To keep it, decode it
# into the target's fuzz_corpus/ directory: every build then replays it.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-${FUZZ_SECONDS:-60}}
build=${FUZZ_BUILD_DIR:-build-fuzz}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

# target  corpus (the seeds a target's build writes beside it, NAME_seeds/,
# are read too)
targets=(
  "zip_directory_fuzz tests/archive/zip/fuzz_corpus"
  "text_model_fuzz tests/description/fuzz_corpus"
)

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
  -DTAVRO_FUZZ=ON -DTAVRO_SANITIZE=ON -DTAVRO_WERROR=OFF -DTAVRO_BENCHMARKS=OFF >/dev/null
names=()
for t in "${targets[@]}"; do names+=("${t%% *}"); done
cmake --build "$build" -j "$jobs" --target "${names[@]}"

# An undefined behaviour stops the run as a crash does.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=()
for t in "${targets[@]}"; do
  name=${t%% *}
  kept=${t#* }
  program=$(find "$build" -type f -name "$name" -perm -u+x | head -n 1)
  corpus="$work/$name/corpus"
  artifacts="$work/$name/artifacts"
  mkdir -p "$corpus" "$artifacts"
  cp -- "$kept"/* "$corpus"/
  seeds=()
  [ -d "$(dirname "$program")/${name}_seeds" ] && seeds=("$(dirname "$program")/${name}_seeds")
  echo "== $name: $seconds s from $(ls "$kept" | wc -l) inputs of $kept${seeds:+ and the seeds in ${seeds[*]}}"
  status=0
  "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" ${seeds[@]+"${seeds[@]}"} >"$work/$name/log" 2>&1 || status=$?
  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$artifacts")" ]; then
    failed+=("$name")
    # The report: the sanitizer's or the failed check's, with its stack.
    tail -n 200 "$work/$name/log"
    echo "== $name FAILED (exit status $status); the inputs that did it:"
    for f in "$artifacts"/*; do
      [ -f "$f" ] || continue
      echo "-- $(basename "$f") ($(stat -c %s "$f") bytes), base64:"
      base64 -w 76 "$f"
    done
  else
    tail -n 12 "$work/$name/log"  # the final stats
    echo "== $name: no failure"
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "Fuzzing failed: ${failed[*]}" >&2
  exit 1
fi
