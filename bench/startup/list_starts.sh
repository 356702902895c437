#!/bin/bash
# Starts on a 10,000-entry list: from starting the player to the first sample recorded on the null
# sink, and to its window being mapped, (a) with the list on the command line and no settings, (b)
# without a file, on that list stored as the current one with its 5,000th entry stored at 5 s (a
# close mid-track). Several builds are started alternately, round after round, so that the machine's
# load falls on each alike; medians per build, with the load average beside them.
# usage: bench/startup/list_starts.sh ROUNDS BUILD_DIR...
set -uo pipefail
rounds=${1:?usage: list_starts.sh ROUNDS BUILD_DIR...}
shift
build=$1
source "$(dirname "$0")/../session.sh"
sink=${TAVIX_TEST_SINK:-tavix_null}
sox -n -r 44100 -c 2 "$work/tone.wav" synth 20 sine 440 gain -6
mkdir -p "$work/tracks"
python3 - "$work" <<'PY'
import os, sys
work = sys.argv[1]
with open(os.path.join(work, 'big.m3u'), 'w') as f:
    for i in range(10000):
        p = os.path.join(work, 'tracks', 't%05d.wav' % i)
        os.symlink(os.path.join(work, 'tone.wav'), p)
        f.write(p + '\n')
PY

# one_start CASE BINARY: "sound_ms mapped_ms" of one start
one_start() {
  local player=$work/player rec=$work/rec.raw args=()
  rm -rf "$player/playlists" "$player/tavix.ini"
  cp "$2" "$player/tavix"
  if [ "$1" = given ]; then
    args=("$work/big.m3u")
  else
    mkdir -p "$player/playlists"
    cp "$work/big.m3u" "$player/playlists/big.m3u8"
    store_bench_settings m3u=big.m3u8 last_song=5000 save_position=1 play_position=50
  fi
  parec -d "$sink.monitor" --raw --format=s16le --rate=44100 --channels=2 --latency-msec=5 >"$rec" &
  local rp=$!
  while [ "$(stat -c %s "$rec")" -lt 17640 ]; do sleep 0.01; done
  local bytes0 t0 mapped=-1
  bytes0=$(stat -c %s "$rec"); t0=$(now_ns)
  "$player/tavix" "${args[@]}" >/dev/null 2>&1 &
  local pid=$!
  while [ $(($(now_ns) - t0)) -lt 20000000000 ]; do
    if xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; then mapped=$((($(now_ns) - t0) / 1000000)); break; fi
    sleep 0.005
  done
  # sound within the window's wait, or up to 20 s
  while [ $(($(now_ns) - t0)) -lt 20000000000 ] && [ "$(stat -c %s "$rec")" -lt $((bytes0 + 176400 * 3)) ]; do sleep 0.05; done
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  kill "$rp"; wait "$rp" 2>/dev/null
  local sound
  sound=$(python3 "$(dirname "$0")/first_sound.py" "$rec" "$bytes0")
  echo "$sound $mapped"
}

for r in $(seq "$rounds"); do
  for c in given resumed; do
    n=0
    for b in "$@"; do
      n=$((n + 1))
      echo "$(one_start "$c" "$b/bin/tavix") $(cut -d' ' -f1 /proc/loadavg)" >>"$work/$c-$n.txt"
    done
  done
done
n=0
for b in "$@"; do
  n=$((n + 1))
  for c in given resumed; do
    echo "$b $c: sound $(cut -d' ' -f1 "$work/$c-$n.txt" | tr '\n' ' ') median $(cut -d' ' -f1 "$work/$c-$n.txt" | median) ms;" \
      "mapped $(cut -d' ' -f2 "$work/$c-$n.txt" | tr '\n' ' ') median $(cut -d' ' -f2 "$work/$c-$n.txt" | median) ms;" \
      "load $(cut -d' ' -f3 "$work/$c-$n.txt" | tr '\n' ' ')"
  done
done
rm -rf "$work"
