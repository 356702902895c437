#!/bin/bash
# Start to sound: from starting the player with a WAV file on its command line to the first sample
# recorded on the PulseAudio null sink, and to its window being mapped; median of 5 runs, beside the
# same start-to-sound figure for paplay of the same file (the floor); again with mda's LV2 bundle in
# plugins/vst/. Then the player's CPU while it plays an MP3 with its window shown, in percent of one
# core, and with the spectrum shown; both once more with the desktop integration all on (tray icon
# docked, global keys with the wheel, launcher progress, ten groups associated), and the CPU with the
# projectM plug-in drawing in the vision panel.
# usage: bench/startup/run.sh BUILD_DIR   (runs in its own private sound and display session)
set -uo pipefail
build=${1:?usage: run.sh BUILD_DIR}
source "$(dirname "$0")/../session.sh"
sox -n -r 44100 -c 2 "$work/tone.wav" synth 4 sine 440 gain -6
sox -n -r 44100 -c 2 "$work/long.wav" synth 20 sine 440 gain -6
ffmpeg -loglevel error -y -i "$work/long.wav" -b:a 192k "$work/long.mp3"
sink=${TAVIX_TEST_SINK:-tavix_null}

# start_to_sound COMMAND...: ms from launch to the first non-silent sample in the monitor
start_to_sound() {
  local rec=$work/rec.raw
  parec -d "$sink.monitor" --raw --format=s16le --rate=44100 --channels=2 --latency-msec=5 >"$rec" &
  local rp=$!
  while [ "$(stat -c %s "$rec")" -lt 17640 ]; do sleep 0.01; done
  local bytes0 t0
  bytes0=$(stat -c %s "$rec"); t0=$(now_ns)
  "$@" >/dev/null 2>&1 &
  local pid=$!
  # window mapped (for the player): poll its title
  local mapped=-1
  if [ "$1" = "$work/player/tavix" ]; then
    while true; do
      if xdotool search --onlyvisible --name '^tone$' >/dev/null 2>&1; then mapped=$(( ($(now_ns) - t0) / 1000000 )); break; fi
      [ $(( $(now_ns) - t0 )) -gt 5000000000 ] && break
      sleep 0.005
    done
  fi
  sleep 1.5
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  kill "$rp"; wait "$rp" 2>/dev/null
  local sound
  sound=$(python3 "$(dirname "$0")/first_sound.py" "$rec" "$bytes0")
  echo "$sound $mapped"
}

for i in 1 2 3 4 5; do start_to_sound paplay "$work/tone.wav"; done >"$work/paplay.txt"
for i in 1 2 3 4 5; do start_to_sound "$work/player/tavix" "$work/tone.wav"; done >"$work/tavix.txt"
echo "paplay start to sound (ms):  $(cut -d' ' -f1 "$work/paplay.txt" | tr '\n' ' ')  median $(cut -d' ' -f1 "$work/paplay.txt" | median)"
report_starts() {  # LABEL FILE
  echo "tavix  start to sound (ms)$1:  $(cut -d' ' -f1 "$2" | tr '\n' ' ')  median $(cut -d' ' -f1 "$2" | median)"
  echo "tavix  window mapped (ms)$1:   $(cut -d' ' -f2 "$2" | tr '\n' ' ')  median $(cut -d' ' -f2 "$2" | median)"
}
report_starts "" "$work/tavix.txt"

# the same start with mda's LV2 bundle in plugins/vst/ (its effects are listed at start)
if [ -d /usr/lib/lv2/mda.lv2 ]; then
  mkdir -p "$work/player/plugins/vst"
  ln -s /usr/lib/lv2/mda.lv2 "$work/player/plugins/vst/mda.lv2"
  for i in 1 2 3 4 5; do start_to_sound "$work/player/tavix" "$work/tone.wav"; done >"$work/mda.txt"
  rm -rf "$work/player/plugins"
  report_starts " (with mda.lv2)" "$work/mda.txt"
fi

# CPU while an MP3 plays with the window shown
cpu_playing "$work/long.mp3" "an MP3"
# with the vision's built-in spectrum bars shown
store_bench_settings vision=1 vis=1 vis_sub=1
cpu_playing "$work/long.mp3" "an MP3 (spectrum shown)"

# Again with the desktop integration all on: the icon docked in a tray (trayer), global keys with the
# tray wheel, the launcher's progress, ten groups associated (the media controls are on with any bus)
trayer --edge bottom --align right --widthtype request --height 24 --SetDockType true \
  --transparent false --expand false >/dev/null 2>&1 &
trayer_pid=$!
store_bench_settings on_systray=1 hk_global=1 taskbar_progress=1
"$build/bin/tavix-assoc" associate "$work/player/tavix" "APE(ape;mac)" "FLAC(flac;oga)" "WavPack(wv)" \
  "MP3(mp3;mp3pro;mp1;mp2;mpa)" "OGG(ogg)" "Musepack(mpc;mp+;mpp)" "AAC(aac;m4a;mp4)" "WMA(wma)" "Wav(wav)" \
  "Aiff(aif;aifc;aiff)"
sleep 1
for i in 1 2 3 4 5; do start_to_sound "$work/player/tavix" "$work/tone.wav"; done >"$work/tavix-all.txt"
report_starts " (all on)" "$work/tavix-all.txt"
cpu_playing "$work/long.mp3" "an MP3 (all on)"
kill "$trayer_pid" 2>/dev/null; wait "$trayer_pid" 2>/dev/null

# with the projectM plug-in drawing in the vision panel (a fresh program folder)
milk=$build/test-plugins/vis/vis_milk_projectm.so
if [ -f "$milk" ]; then
  mkdir -p "$work/player/plugins"
  ln -s "$(realpath "$milk")" "$work/player/plugins/vis_milk_projectm.so"
  store_bench_settings vision=1 vis=3 list_panel=0
  cpu_playing "$work/long.mp3" "an MP3 with projectM in the panel"
fi
rm -rf "$work"
