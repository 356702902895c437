#!/bin/bash
# The player's CPU while a video plays in the vision panel (a 640 x 360, 25 fps H.264 picture with an
# AAC tone), in percent of one core, beside the same for the sound alone (the MP3 of that tone).
# usage: bench/video/run.sh BUILD_DIR   (runs in its own private sound and display session)
set -uo pipefail
build=${1:?usage: run.sh BUILD_DIR}
source "$(dirname "$0")/../session.sh"
ffmpeg -loglevel error -y -f lavfi -i testsrc2=s=640x360:r=25:d=20 -f lavfi -i sine=f=440:d=20 \
  -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest "$work/clip.mp4"
ffmpeg -loglevel error -y -f lavfi -i sine=f=440:d=20 -b:a 192k "$work/clip.mp3"
store_bench_settings vision=1 vis=1 list_panel=0
cpu_playing "$work/clip.mp3" "the tone as an MP3 (vision shown)"
cpu_playing "$work/clip.mp4" "the video in the panel"
rm -rf "$work"
