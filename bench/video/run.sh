#!/bin/bash
# The player's CPU while a video plays in the vision panel (a 640 x 360, 25 fps H.264 picture with an
# AAC tone), in percent of one core, beside the same for the sound alone (the MP3 of that tone).
# usage: bench/video/run.sh BUILD_DIR   (runs in its own private sound and display session)
set -uo pipefail
build=${1:?usage: run.sh BUILD_DIR}
source "$(dirname "$0")/../../scripts/test-env.sh"
work=$(mktemp -d /tmp/tavix-videobench.XXXXXX)
mkdir -p "$work/player"
cp "$build/bin/tavix" "$work/player/"
ffmpeg -loglevel error -y -f lavfi -i testsrc2=s=640x360:r=25:d=20 -f lavfi -i sine=f=440:d=20 \
  -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest "$work/clip.mp4"
ffmpeg -loglevel error -y -f lavfi -i sine=f=440:d=20 -b:a 192k "$work/clip.mp3"
printf '[main]\r\nvision=1\r\nvis=1\r\nlist_panel=0\r\n' | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$work/player/tavix.ini"

now_ns() { date +%s%N; }
cpu_playing() {  # FILE LABEL
  "$work/player/tavix" "$1" >/dev/null 2>&1 &
  local pid=$!
  sleep 3
  ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
  local a b t0 t1 hz
  a=$(ticks); t0=$(now_ns); sleep 10; b=$(ticks); t1=$(now_ns)
  hz=$(getconf CLK_TCK)
  echo "tavix  CPU playing $2:   $(python3 -c "print('%.2f' % (($b - $a) / $hz / (($t1 - $t0) / 1e9) * 100))") % of one core"
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
}
cpu_playing "$work/clip.mp3" "the tone as an MP3 (vision shown)"
cpu_playing "$work/clip.mp4" "the video in the panel"
rm -rf "$work"
