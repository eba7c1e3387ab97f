#!/usr/bin/env bash
# Checks the sources' format, builds everything and runs every test: the
# suite (each GoogleTest program case by case and whole), the suite again under
# AddressSanitizer + UndefinedBehaviorSanitizer, a bounded fuzzing run of the
# form-stream reader, one end-to-end run under valgrind, and the Windows build
# under Wine. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
step() { printf '\n==== %s\n' "$*"; }

step "Packages"
scripts/install-deps.sh test

step "Format: every C++ source as .clang-format has it"
scripts/check-format.sh

step "Build and test (the Debian package built, unpacked and run among them)"
# Tests and benchmarks on, even in a build/ that scripts/run.sh configured
# without them; warnings are errors here (never in a user's build).
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRADARCHART_TESTS=ON -DRADARCHART_BENCH=ON \
  -DRADARCHART_WERROR=ON
cmake --build build -j"$jobs"
# Every test carries a label (README.md): a test without one could not be picked.
unlabelled=$(ctest --test-dir build -N -LE . | sed -n 's/^ *Test *#[0-9]*: //p')
if [ -n "$unlabelled" ]; then
  printf 'Tests without a label (tests/CMakeLists.txt says which to give):\n%s\n' "$unlabelled" >&2
  exit 1
fi
# Each GoogleTest case in a process of its own, and each program whole and
# shuffled (<program>.whole).
ctest --test-dir build --output-on-failure -j"$jobs"

step "Build and test with AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DRADARCHART_SANITIZE=ON -DRADARCHART_TESTS=ON \
  -DRADARCHART_BENCH=OFF -DRADARCHART_WERROR=ON
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

step "Fuzzing the form-stream reader"
scripts/fuzz.sh "${RADARCHART_FUZZ_SECONDS:-60}"

step "One end-to-end run under valgrind memcheck"
scripts/valgrind-e2e.sh build/radarchart

step "The Windows program, under Wine"
scripts/test-windows.sh
