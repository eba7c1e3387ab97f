#!/usr/bin/env bash
# Fuzzes the form-stream reader for a bounded time (default 60 s): builds its
# libFuzzer target with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# in build-fuzz/, and runs it from the seed inputs in tests/fuzz/corpus plus the
# program's own form stream. Exits non-zero on a finding; the input that
# caused it is kept in build-fuzz/artifacts/ (add it to the reader's tests).
#
#   scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=build-fuzz

scripts/install-deps.sh
cmake -S tests/fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"

# The working corpus grows from run to run; the seeds stay as they are.
mkdir -p "$build/corpus" "$build/artifacts"
cp app/Unit1.dfm "$build/corpus/designed_form.dfm"

echo "Fuzzing the form-stream reader for $seconds s (log: $build/fuzz.log)"
status=0
"$build/form_stream_fuzz" \
  -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -dict=tests/fuzz/form_stream.dict -artifact_prefix="$build/artifacts/" \
  -print_final_stats=1 \
  "$build/corpus" tests/fuzz/corpus >"$build/fuzz.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  tail -n 60 "$build/fuzz.log"
  echo "Fuzzing the form-stream reader found a fault (exit $status); inputs in $build/artifacts/" >&2
  exit "$status"
fi
grep '^stat::' "$build/fuzz.log"
echo "Fuzzing found nothing in $seconds s"
