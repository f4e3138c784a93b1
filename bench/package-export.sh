#!/bin/sh
# Package export benchmark (prints figures; not part of the test run).
#  1. Whole-file copies: a film package of a few hundred megabytes against `cp` of the same
#     files (and `cp` followed by `sync`, since the export flushes every file to the disk).
#  2. Cut clips: 20 clips spread over a generated 20-minute source, rendered with FFmpeg.
# Usage: bench/package-export.sh [megabytes per file (50)] [files (6)]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build"
size_mb=${1:-50}
count=${2:-6}
ffmpeg=${MORVANE_FFMPEG:-$(command -v ffmpeg)}

[ -f "$build/libvelic_core.a" ] || { cmake -S "$here" -B "$build" >/dev/null && cmake --build "$build" -j4 --target velic_core; }
bench_bin="$build/package_export_bench"
# shellcheck disable=SC2046
g++ -std=c++20 -O2 -I"$here/src" "$here/bench/package_export_bench.cpp" "$build/libvelic_core.a" \
  $(pkg-config --cflags --libs gio-2.0 gio-unix-2.0 libsodium libcurl) -pthread -o "$bench_bin"

work=$(mktemp -d "${TMPDIR:-/tmp}/velic-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Film" "$work/Out" "$work/Cp"
i=1
while [ "$i" -le "$count" ]; do
  head -c "$((size_mb * 1048576))" /dev/urandom > "$work/Film/Camera $i - Clip $(printf %03d "$i").mp4"
  i=$((i + 1))
done
sync
total_mb=$((size_mb * count))
echo "whole-file copies: $count files, $total_mb MiB"

now() { date +%s.%N; }
elapsed() { echo "$2 - $1" | bc; }

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
: > "$work/cp.txt"; : > "$work/cpsync.txt"; : > "$work/export.txt"
round=1
while [ "$round" -le 5 ]; do
  rm -rf "$work/Cp/copy" "$work/Out/Package"; sync
  "$bench_bin" copy "$work/Film" "$work/Out" Package >> "$work/export.txt"
  rm -rf "$work/Out/Package"; sync
  start=$(now); cp -r "$work/Film" "$work/Cp/copy"; sync; end=$(now)
  elapsed "$start" "$end" >> "$work/cpsync.txt"
  rm -rf "$work/Cp/copy"; sync
  start=$(now); cp -r "$work/Film" "$work/Cp/copy"; end=$(now)
  elapsed "$start" "$end" >> "$work/cp.txt"
  round=$((round + 1))
done
echo "median of 5: cp $(median < "$work/cp.txt") s, cp+sync $(median < "$work/cpsync.txt") s, package export $(median < "$work/export.txt") s"
rm -rf "$work/Film" "$work/Cp" "$work/Out/Package"
[ "${VELIC_BENCH_SKIP_CUT:-0}" = 1 ] && exit 0

echo "cut clips: 20 clips of 5 s over a 20-minute source"
mkdir -p "$work/Long"
"$ffmpeg" -hide_banner -loglevel error -f lavfi -i testsrc2=size=640x360:rate=30:duration=1200 \
  -f lavfi -t 1200 -i sine -c:v libx264 -preset ultrafast -crf 35 -g 300 -c:a aac -shortest "$work/Long/Full Game.mp4"
cut_time=$("$bench_bin" cut "$work/Long" "$work/Long/Full Game.mp4" "$work/Out" Clips "$ffmpeg" 20 5 1200)
echo "cut 20 clips: ${cut_time}s (budget 120 s)"
