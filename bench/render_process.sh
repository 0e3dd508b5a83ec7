#!/usr/bin/env bash
# Speed of `ardoven-cli render` as a user meets it: a 64 x 64 Original Map
# drawn from above by the whole process (start, reading, inflating, drawing,
# PNG encoding and writing, exit), timed from outside with GNU time, against
# its floor: zlib alone inflating the same chunk records on one core
# (bench/zlib_floor --inflate, in-process, the best of three passes per run).
# Runs are interleaved, so that a machine whose speed drifts (other work on
# it) treats every variant alike; medians and ranges are printed, with the
# load average before and after.
#
#   two threads        render on the default threads (all cores), unpinned
#   one thread, core N render --threads 1 pinned with taskset -c N
#   floor, core N      zlib_floor --inflate pinned to core N
#
# Goal: two threads <= floor (the better core's median). The one-thread runs
# show what the second thread brings; pinning them to each core in turn
# shows whether one core is slower than the other.
#
# Usage: bench/render_process.sh [--build DIR] [--runs N] [--map MAP_FOLDER]
#   The map is made when missing, as
#   ardoven-cli generate --type original --size 64 --seed 42 --name R /tmp/rbench
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
runs=11
map=/tmp/rbench/R
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --map) map=$2; shift 2 ;;
    *) echo "Usage: $0 [--build DIR] [--runs N] [--map MAP_FOLDER]" >&2; exit 2 ;;
  esac
done
cli="$build/ardoven-cli"
floor="$build/bench/zlib_floor"
for tool in "$cli" "$floor" /usr/bin/time taskset; do
  [ -x "$tool" ] || command -v "$tool" > /dev/null || {
    echo "missing $tool (build with: cmake --build $build --target ardoven-cli zlib_floor; apt-get install time util-linux)" >&2
    exit 1
  }
done
if [ ! -f "$map/level.dat" ]; then
  "$cli" generate --type original --size 64 --seed 42 --name "$(basename "$map")" "$(dirname "$map")" -q > /dev/null
fi
cores=$(nproc)
work=$(mktemp -d "${TMPDIR:-/tmp}/ardoven-render-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# One render, its arguments after the map's: prints its wall seconds.
render() {
  /usr/bin/time -f '%e' -o "$work/time" "$cli" render "$map" --png "$work/map.png" -q "$@" > /dev/null
  cat "$work/time"
}
# The same pinned to core $1 on one thread.
render_on() {
  /usr/bin/time -f '%e' -o "$work/time" taskset -c "$1" "$cli" render "$map" --png "$work/map.png" -q --threads 1 \
    > /dev/null
  cat "$work/time"
}

stats() {
  sort -g | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.3f s (%.3f-%.3f)", m, v[1], v[NR] }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

variants="two one0 one1 floor0 floor1"
for v in $variants; do : > "$work/$v"; done
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)   ($cores cores; $runs interleaved runs of each)"
for ((r = 1; r <= runs; r++)); do
  render >> "$work/two"
  render_on 0 >> "$work/one0"
  taskset -c 0 "$floor" --inflate "$map" 3 >> "$work/floor0"
  if [ "$cores" -gt 1 ]; then
    render_on 1 >> "$work/one1"
    taskset -c 1 "$floor" --inflate "$map" 3 >> "$work/floor1"
  fi
  printf '.'
done
echo
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
echo "render, two threads (whole process):  $(stats < "$work/two")"
echo "render, one thread on core 0:         $(stats < "$work/one0")"
[ -s "$work/one1" ] && echo "render, one thread on core 1:         $(stats < "$work/one1")"
echo "zlib inflating alone, core 0:         $(stats < "$work/floor0")"
[ -s "$work/floor1" ] && echo "zlib inflating alone, core 1:         $(stats < "$work/floor1")"
two=$(median < "$work/two")
# The floor on the faster core: the stricter goal.
best_floor=$(median < "$work/floor0")
if [ -s "$work/floor1" ]; then
  best_floor=$(awk -v a="$best_floor" -v b="$(median < "$work/floor1")" 'BEGIN { print (b < a) ? b : a }')
fi
one=$(cat "$work/one0" "$work/one1" | median)
awk -v a="$two" -v b="$best_floor" -v c="$one" 'BEGIN {
  printf "  render (two threads) / inflating alone on the faster core: %.2f   goal <= 1.00\n", a / b
  printf "  render two threads / one thread (both cores\047 runs): %.2f\n", a / c }'
