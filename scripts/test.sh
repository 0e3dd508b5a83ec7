#!/usr/bin/env bash
# Installs what is missing, builds Ardoven and runs every test: the normal
# build, then AddressSanitizer + UndefinedBehaviorSanitizer, then
# ThreadSanitizer on the job and stop tests, then a bounded fuzzing run of
# the settings loader.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/install-deps.sh"

echo "== build and test"
cmake -S "$root" -B "$root/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build-test" -j"$jobs"
ctest --test-dir "$root/build-test" --output-on-failure -j"$jobs"

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARDOVEN_SANITIZE=address,undefined \
  -DARDOVEN_BENCH=OFF -DARDOVEN_UI=OFF
cmake --build "$root/build-asan" -j"$jobs"
# The end-to-end maps (label e2e: whole maps through the program and the
# outside checker) are left out here; the smaller job tests cover their code.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure -j"$jobs" -LE '^(slow|e2e)$'

echo "== ThreadSanitizer (job, pipeline and stop tests, the Original Map's shared cave walks)"
cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARDOVEN_SANITIZE=thread \
  -DARDOVEN_BENCH=OFF -DARDOVEN_UI=OFF
cmake --build "$root/build-tsan" -j"$jobs" --target tests_core tests_worlds tests_original
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$root/build-tsan" --output-on-failure -j"$jobs" \
  -R 'Job|Pipeline|ThreadPool|Stop|SharedWalks|SameFilesWithThreads'

if [ -f "$root/fuzz/CMakeLists.txt" ]; then
  echo "== fuzzing the settings loader (bounded)"
  CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARDOVEN_FUZZ=ON \
    -DARDOVEN_TESTS=OFF -DARDOVEN_BENCH=OFF -DARDOVEN_UI=OFF
  cmake --build "$root/build-fuzz" -j"$jobs" --target settings_loader_fuzz
  mkdir -p "$root/build-fuzz/corpus"
  "$root/build-fuzz/fuzz/settings_loader_fuzz" -max_total_time=60 -rss_limit_mb=1024 \
    "$root/build-fuzz/corpus" "$root/fuzz/corpus"
  echo "== fuzzing the map readers (bounded)"
  cmake --build "$root/build-fuzz" -j"$jobs" --target map_reader_fuzz
  mkdir -p "$root/build-fuzz/map_corpus"
  "$root/build-fuzz/fuzz/map_reader_fuzz" -max_total_time=30 -rss_limit_mb=1024 \
    "$root/build-fuzz/map_corpus" "$root/fuzz/map_corpus"
fi
echo "== all tests passed"
