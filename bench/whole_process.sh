#!/usr/bin/env bash
# Speed and memory of map jobs as a user meets them: ardoven-cli run as a
# whole process, timed from outside with GNU time, runs interleaved so that
# a machine whose speed drifts treats every variant alike; medians and
# ranges are printed.
#
#   flat ratio      flat 64 x 64 on the default threads, against zlib alone
#                   compressing the same chunk records at its default level
#                   on one core (bench/zlib_floor)
#   Original ratio  Original Map 64 x 64 on two threads against one thread;
#                   and the CPU time (user + system) of the two runs
#   Forest ratio    Forest map 64 x 64 against the Original Map of the same
#                   SID, on one thread and on two
#   peak            the largest resident size of each job
#
# With --big it then starts a 1024 x 1024 job of every world type on two
# threads, stops it after --big-seconds (Ctrl+C, as a user would) and prints
# its peak memory. The buffers are made before the first region, but a plan
# may take longer than that (Golden tunnels plan for about ten minutes of
# CPU) and what a region loop keeps grows for a while: --big-seconds 0 runs
# every job to its end (over an hour on two cores).
#
# With --instructions it then counts the instructions of the Original Map
# 64 x 64 on one and on two threads under valgrind (callgrind; about ten
# minutes): their ratio is the work the second thread adds, which a machine
# whose two cores slow each other does not blur as it does CPU time.
#
# Usage: bench/whole_process.sh [--build DIR] [--runs N] [--big] [--big-seconds S] [--instructions]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
runs=7
big=0
big_seconds=90
instructions=0
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --big) big=1; shift ;;
    --big-seconds) big_seconds=$2; shift 2 ;;
    --instructions) instructions=1; shift ;;
    *) echo "Usage: $0 [--build DIR] [--runs N] [--big] [--big-seconds S] [--instructions]" >&2; exit 2 ;;
  esac
done
cli="$build/ardoven-cli"
floor="$build/bench/zlib_floor"
for tool in "$cli" "$floor" /usr/bin/time; do
  [ -x "$tool" ] || { echo "missing $tool (build with: cmake --build $build --target ardoven-cli zlib_floor; apt-get install time)" >&2; exit 1; }
done
if [ "$instructions" = 1 ] && ! command -v valgrind > /dev/null; then
  echo "--instructions needs valgrind (apt-get install valgrind)" >&2
  exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/ardoven-whole-process.XXXXXX")
trap 'rm -rf "$work"' EXIT
res="$work/results"
mkdir "$res"

# One job: prints "wall cpu peak_kb".
job() {
  local name=$1
  shift
  /usr/bin/time -f '%e %U %S %M' -o "$res/time" "$cli" generate "$work" --name "$name" --seed 42 --overwrite -q "$@" \
    > /dev/null
  awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$res/time"
}

# Median and range of a column of numbers.
stats() {
  sort -g | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.3f (%.3f-%.3f)", m, v[1], v[NR] }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: > "$res/flat" ; : > "$res/floor" ; : > "$res/orig1" ; : > "$res/orig2" ; : > "$res/forest1" ; : > "$res/forest2"
echo "$runs interleaved runs of each; medians (range)"
for ((r = 1; r <= runs; r++)); do
  job flat --type flat --size 64 >> "$res/flat"
  "$floor" "$work/flat" >> "$res/floor"
  job orig --type original --size 64 --threads 1 >> "$res/orig1"
  job orig --type original --size 64 --threads 2 >> "$res/orig2"
  job forest --type forest --size 64 --threads 1 >> "$res/forest1"
  job forest --type forest --size 64 --threads 2 >> "$res/forest2"
  printf '.'
done
echo

flat_wall=$(cut -d' ' -f1 "$res/flat" | median)
floor_wall=$(median < "$res/floor")
o1_wall=$(cut -d' ' -f1 "$res/orig1" | median)
o2_wall=$(cut -d' ' -f1 "$res/orig2" | median)
o1_cpu=$(cut -d' ' -f2 "$res/orig1" | median)
o2_cpu=$(cut -d' ' -f2 "$res/orig2" | median)
echo "flat 64 x 64, default threads: $(cut -d' ' -f1 "$res/flat" | stats) s wall, peak $(cut -d' ' -f3 "$res/flat" | sort -g | tail -1) KB"
echo "zlib alone, default level, one core: $(stats < "$res/floor") s"
awk -v a="$flat_wall" -v b="$floor_wall" 'BEGIN { printf "  flat ratio (map / zlib alone): %.2f   goal <= 0.6\n", a / b }'
echo "Original 64 x 64, one thread:  $(cut -d' ' -f1 "$res/orig1" | stats) s wall, $(cut -d' ' -f2 "$res/orig1" | stats) s CPU, peak $(cut -d' ' -f3 "$res/orig1" | sort -g | tail -1) KB"
echo "Original 64 x 64, two threads: $(cut -d' ' -f1 "$res/orig2" | stats) s wall, $(cut -d' ' -f2 "$res/orig2" | stats) s CPU, peak $(cut -d' ' -f3 "$res/orig2" | sort -g | tail -1) KB"
awk -v a="$o2_wall" -v b="$o1_wall" -v c="$o2_cpu" -v d="$o1_cpu" 'BEGIN {
  printf "  Original ratio (two threads / one, wall): %.2f   goal <= 0.55\n", a / b
  printf "  Original CPU (two threads / one): %.2f   goal <= 1.1\n", c / d }'
f1_wall=$(cut -d' ' -f1 "$res/forest1" | median)
f2_wall=$(cut -d' ' -f1 "$res/forest2" | median)
echo "Forest 64 x 64, one thread:  $(cut -d' ' -f1 "$res/forest1" | stats) s wall, peak $(cut -d' ' -f3 "$res/forest1" | sort -g | tail -1) KB"
echo "Forest 64 x 64, two threads: $(cut -d' ' -f1 "$res/forest2" | stats) s wall, peak $(cut -d' ' -f3 "$res/forest2" | sort -g | tail -1) KB"
awk -v a="$f1_wall" -v b="$o1_wall" -v c="$f2_wall" -v d="$o2_wall" 'BEGIN {
  printf "  Forest ratio (forest / Original, wall): one thread %.2f, two threads %.2f   goal <= 1.25\n", a / b, c / d }'

if [ "$big" = 1 ]; then
  if [ "$big_seconds" = 0 ]; then limit="run to the end"; else limit="stopped after $big_seconds s"; fi
  echo "1024 x 1024 on two threads, $limit: peak resident size (goal <= 250 MB)"
  for type in flat original forest desert islands planetoids biospheres tunnels; do
    /usr/bin/time -f '%M' -o "$res/time" timeout -s INT "$big_seconds" \
      "$cli" generate "$work" --name "big-$type" --type "$type" --size 1024 --seed 42 --threads 2 --overwrite -q \
      > /dev/null 2>&1 || true
    printf '  %-10s %d MB\n' "$type" $(($(tail -1 "$res/time") / 1024))
  done
fi

if [ "$instructions" = 1 ]; then
  echo "Original 64 x 64 under callgrind (instructions of every thread; the two runs side by side)"
  for t in 1 2; do
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$cli" generate "$work" --name "count-$t" \
      --type original --size 64 --seed 42 --threads "$t" --overwrite -q > /dev/null 2> "$res/callgrind$t" &
  done
  wait
  i1=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$res/callgrind1")
  i2=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$res/callgrind2")
  awk -v a="$i2" -v b="$i1" 'BEGIN {
    printf "  one thread %.3f G, two threads %.3f G instructions: ratio %.4f\n", b / 1e9, a / 1e9, a / b }'
fi
