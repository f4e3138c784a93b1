#!/bin/sh
# Package export benchmark (prints figures; not part of the test run). In turns, BENCH_ROUNDS
# times (default 3), with a reference each:
#  1. Whole-file copies: a film package of a few hundred megabytes against `cp` of the same
#     files followed by `sync` of exactly the copied files (the export flushes every file it
#     writes; nothing else on the machine is flushed).
#  2. Cut clips: 20 clips spread over a generated 20-minute source, cut by the export, against
#     the same FFmpeg cut commands run alone.
# Needs a build of velic_core (BUILD_DIR, default "build"; only read, nothing is compiled into
# it). Writes only under a temporary folder that it removes.
# Usage: bench/package-export.sh [megabytes per file (50)] [files (6)]
# BENCH_SMOKE=1: two 1 MiB files, 3 cut clips over a 1-minute source, one round, only to show that
# the benchmark still runs (its figures mean nothing).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
smoke=${BENCH_SMOKE:-0}
size_mb=${1:-50}
count=${2:-6}
rounds=${BENCH_ROUNDS:-3}
optimise=-O2 cut_clips=20 cut_seconds=5 source_minutes=20
if [ "$smoke" = 1 ]; then size_mb=1 count=2 rounds=1 optimise=-O0 cut_clips=3 cut_seconds=1 source_minutes=1; fi
ffmpeg=${FFMPEG:-$(command -v ffmpeg)}

[ -f "$build/libvelic_core.a" ] || { echo "build velic_core first (cmake --build $build)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/velic-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
bench_bin="$work/package_export_bench"
# shellcheck disable=SC2046
g++ -std=c++20 "$optimise" -I"$here/src" -I"$build/generated" "$here/bench/package_export_bench.cpp" "$build/libvelic_core.a" \
  $(pkg-config --cflags --libs gio-2.0 gio-unix-2.0 libsodium libcurl) -pthread -o "$bench_bin"

mkdir -p "$work/Film" "$work/Out" "$work/Cp"
i=1
while [ "$i" -le "$count" ]; do
  head -c "$((size_mb * 1048576))" /dev/urandom > "$work/Film/Camera $i - Clip $(printf %03d "$i").mp4"
  i=$((i + 1))
done
sync -- "$work"/Film/*
echo "whole-file copies: $count files, $((size_mb * count)) MiB"

now() { date +%s.%N; }
# Prints "median (min-max)" of the numbers on standard input.
spread() { sort -n | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2f (%.2f-%.2f)", m, v[1], v[NR] }'; }
# Prints one comparison line from a file of "ours reference" lines.
compare() {
  label=$1 file=$2 target=$3
  ours=$(cut -d' ' -f1 "$file" | spread)
  reference=$(cut -d' ' -f2 "$file" | spread)
  # A reference that yielded nothing gets no ratio: the figure fails by name.
  if ! awk '$2 <= 0 { exit 1 }' "$file"; then
    echo "FAILED $label: the reference yielded 0 s, so there is no ratio to give"
    exit 1
  fi
  ratio=$(awk '{ print $1 / $2 }' "$file" | spread)
  echo "$label: ours $ours s, reference $reference s, ratio $ratio$target (median (range) of $(wc -l < "$file") runs)"
}

copy_export() { "$bench_bin" copy "$work/Film" "$work/Out" Package; rm -rf "$work/Out/Package"; }
copy_reference() {
  start=$(now)
  cp -r "$work/Film" "$work/Cp/copy"
  sync -- "$work/Cp/copy"/* "$work/Cp/copy"
  end=$(now)
  echo "$end - $start" | bc
  rm -rf "$work/Cp/copy"
}
: > "$work/copy.txt"
round=1
while [ "$round" -le "$rounds" ]; do
  if [ $((round % 2)) -eq 1 ]; then ours=$(copy_export); reference=$(copy_reference)
  else reference=$(copy_reference); ours=$(copy_export); fi
  echo "$ours $reference" >> "$work/copy.txt"
  round=$((round + 1))
done
compare "package of whole files (reference: cp, then sync of the copied files)" "$work/copy.txt" ""
rm -rf "$work/Film" "$work/Cp" "$work/Out/Package"
finished() {
  if [ "$smoke" = 1 ]; then echo "benchmark finished (smoke run: tiny inputs, one round; the figures mean nothing)"
  else echo "benchmark finished"; fi
}
if [ "${VELIC_BENCH_SKIP_CUT:-0}" = 1 ]; then finished; exit 0; fi

echo "cut clips: $cut_clips clips of $cut_seconds s over a $source_minutes-minute source"
mkdir -p "$work/Long"
# One minute encoded, then joined to itself by a stream copy: quick to make, 20 minutes long.
"$ffmpeg" -hide_banner -loglevel error -nostdin -f lavfi -i testsrc2=size=640x360:rate=30:duration=60 \
  -f lavfi -t 60 -i sine -c:v libx264 -preset ultrafast -crf 35 -g 300 -c:a aac -shortest "$work/Long/minute.mp4"
for n in $(seq "$source_minutes"); do echo "file '$work/Long/minute.mp4'"; done > "$work/Long/list.txt"
"$ffmpeg" -hide_banner -loglevel error -nostdin -f concat -safe 0 -i "$work/Long/list.txt" -c copy "$work/Long/Full Game.mp4"
rm "$work/Long/minute.mp4" "$work/Long/list.txt"
"$bench_bin" cut "$work/Long" "$work/Long/Full Game.mp4" "$work/Out" Clips "$ffmpeg" "$cut_clips" "$cut_seconds" "$((source_minutes * 60))" "$rounds" > "$work/cut.txt"
if [ "$smoke" = 1 ]; then budget=""; else budget="; budget 120 s for the export"; fi
compare "cut $cut_clips clips (reference: the same FFmpeg cut commands alone)" "$work/cut.txt" "$budget"
finished
