#!/usr/bin/env bash
# Builds from scratch and runs every test: the normal build, the AddressSanitizer and
# UndefinedBehaviorSanitizer build, the ThreadSanitizer build, and a short run of each fuzz
# target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
fuzz_seconds=${SKNENG_FUZZ_SECONDS:-60}

rm -rf build build-asan build-tsan build-fuzz
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" | tee build/ctest.log
# A brief run of the speed comparison: its figures are read, not asserted.
build/bench/bench_reference_compare --rounds 1 | tee build/reference_compare.log

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSKNENG_SANITIZE=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" | tee build-asan/ctest.log

# Any race report fails the test that made it (the process exits with 66).
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKNENG_TSAN=ON
cmake --build build-tsan -j "$jobs"
TSAN_OPTIONS="exitcode=66 second_deadlock_stack=1" \
  ctest --test-dir build-tsan --output-on-failure -j "$jobs" | tee build-tsan/ctest.log

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKNENG_FUZZ=ON
cmake --build build-fuzz -j "$jobs"
bash scripts/fuzz.sh "$fuzz_seconds"
# One closing line over the three test runs.
total=0
for log in build/ctest.log build-asan/ctest.log build-tsan/ctest.log; do
  n=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)
  total=$((total + ${n:-0}))
done
echo "tests: $total passed, 0 failed"
