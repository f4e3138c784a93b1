#!/usr/bin/env bash
# Benchmark (not a test): renders a 6-clip, 42-second highlight from 1080p test sources at
# "standard" and "high", BENCH_ROUNDS times (default 3) in turns with its reference, the same
# clip renders run alone with FFmpeg, and prints the wall times and the peak memory of the whole
# process tree (FFmpeg included) with their ratios. Needs a build of velic_core (BUILD_DIR,
# default "build"; only read) and Debian's ffmpeg. Writes only under a temporary folder.
# BENCH_QUALITIES="standard" measures one quality only. BENCH_SMOKE=1: small sources, "standard"
# only, one round, only to show that the benchmark still runs (its figures mean nothing).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
ffmpeg_path=${FFMPEG:-$(command -v ffmpeg)}
smoke=${BENCH_SMOKE:-0}
size=1920x1080 optimise=-O2 rounds=${BENCH_ROUNDS:-3} qualities=${BENCH_QUALITIES:-standard high}
if [ "$smoke" = 1 ]; then size=320x180 optimise=-O0 rounds=1 qualities=standard; fi
[ -f "$build_dir/libvelic_core.a" ] || { echo "build velic_core first (cmake --build $build_dir)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/velic-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Game" "$work/Exports"

c++ -std=c++20 "$optimise" -Isrc bench/highlight_export_bench.cpp "$build_dir/libvelic_core.a" \
    $(pkg-config --libs gio-2.0 gio-unix-2.0 libsodium libcurl) -pthread -o "$work/bench"

echo "making $size sources..."
for n in 1 2 3; do
  ffmpeg -v error -nostdin -y -f lavfi -i "testsrc2=size=$size:rate=30:duration=20" \
    -f lavfi -t 20 -i "sine=frequency=$((300 + n * 100)):sample_rate=48000" \
    -c:v libx264 -preset veryfast -crf 23 -pix_fmt yuv420p -c:a aac "$work/Game/Wide - Clip 00$n.mp4"
done

clips=()
for n in 1 2 3; do
  clips+=("$work/Game/Wide - Clip 00$n.mp4:1:8" "$work/Game/Wide - Clip 00$n.mp4:10:17")
done

for quality in $qualities; do
  echo "--- $quality"
  "$work/bench" "$rounds" "$ffmpeg_path" "$quality" "$work/Exports/Highlights-$quality.mp4" "$work/Game" "${clips[@]}"
done
if [ "$smoke" = 1 ]; then echo "benchmark finished (smoke run: small sources, one round; the figures mean nothing)"
else echo "benchmark finished"; fi
