#!/usr/bin/env bash
# Installs what is missing, builds Ardoven and runs every test: the normal
# build, then AddressSanitizer + UndefinedBehaviorSanitizer, then
# ThreadSanitizer on the job and stop tests, then a bounded fuzzing run of
# the settings loader.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
# Each stage's time is printed as it ends and again, all together, at the end.
stage_name="" stage_start=$SECONDS timings=()
stage() {
  if [ -n "$stage_name" ]; then
    timings+=("$(printf '%5d s  %s' $((SECONDS - stage_start)) "$stage_name")")
    echo "-- ${timings[-1]}"
  fi
  stage_name=$1 stage_start=$SECONDS
  [ -z "$1" ] || echo "== $1"
}
stage "installing what is missing"
"$root/scripts/install-deps.sh"

stage "build and test"
cmake -S "$root" -B "$root/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build-test" -j"$jobs"
ctest --test-dir "$root/build-test" --output-on-failure -j"$jobs"

stage "AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARDOVEN_SANITIZE=address,undefined \
  -DARDOVEN_BENCH=OFF -DARDOVEN_UI=OFF
cmake --build "$root/build-asan" -j"$jobs"
# The end-to-end maps (label e2e: whole maps through the program and the
# outside checker) are left out here; the smaller job tests cover their code.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure -j"$jobs" -LE '^(slow|e2e)$'

stage "ThreadSanitizer (job, pipeline and stop tests, the Original Map's shared cave walks)"
cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARDOVEN_SANITIZE=thread \
  -DARDOVEN_BENCH=OFF -DARDOVEN_UI=OFF
cmake --build "$root/build-tsan" -j"$jobs" --target tests_job tests_terrain tests_worlds
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$root/build-tsan" --output-on-failure -j"$jobs" \
  -R 'Job|Pipeline|ThreadPool|Stop|SharedWalks|SameFilesWithThreads'

if [ -f "$root/fuzz/CMakeLists.txt" ]; then
  stage "fuzzing the settings loader (bounded)"
  CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARDOVEN_FUZZ=ON \
    -DARDOVEN_TESTS=OFF -DARDOVEN_BENCH=OFF -DARDOVEN_UI=OFF
  cmake --build "$root/build-fuzz" -j"$jobs" --target settings_loader_fuzz
  mkdir -p "$root/build-fuzz/corpus"
  "$root/build-fuzz/fuzz/settings_loader_fuzz" -max_total_time=60 -rss_limit_mb=1024 \
    "$root/build-fuzz/corpus" "$root/fuzz/corpus"
  stage "fuzzing the map readers (bounded)"
  cmake --build "$root/build-fuzz" -j"$jobs" --target map_reader_fuzz
  mkdir -p "$root/build-fuzz/map_corpus"
  "$root/build-fuzz/fuzz/map_reader_fuzz" -max_total_time=30 -rss_limit_mb=1024 \
    "$root/build-fuzz/map_corpus" "$root/fuzz/map_corpus"
fi
stage ""
printf '%s\n' "${timings[@]}"
printf '%5d s  in all\n' "$SECONDS"
echo "== all tests passed"
