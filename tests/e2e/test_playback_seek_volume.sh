#!/bin/bash
# Keys pressed on the player's window reach their commands through the key menu: with the seek step
# stored as 2 s, rewind then forward lands the recorded sound at 2 s of a sweep whose pitch tells the
# position; volume down lowers the recorded level by the stored step, on the channel's own volume
# with the local-volume option (2 % of the amplitude) and on the PulseAudio sink's volume without
# it (2 % of the sink volume, which PulseAudio applies as its cube), which the player sets on its own
# connection to the server: no process is started for it.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/playback_lib.sh"

export TAVIX_TEST_TRACE=$E2E_TMP/trace.txt
sink=${TAVIX_TEST_SINK:-tavix_null}
# 200 Hz at 0 s rising by 100 Hz a second: the pitch heard is the position played
sox -n -r 44100 -c 2 "$E2E_TMP/sweep.wav" synth 10 sine 200:1200 gain -6 || fail "sox"
sox -n -r 44100 -c 2 "$E2E_TMP/level.wav" synth 8 sine 440 gain -6 || fail "sox"

# the keys this test presses, stored as the options dialog writes them: global key, "|", local key
keys=("hk_rewind=Ctrl+Alt+F7|F7" "hk_forward=Ctrl+Alt+F8|F8" "hk_volume-=Ctrl+Alt+Down|Ctrl+Down")

play_file() {  # DIR FILE TITLE: starts the player with FILE and waits for its window; WIN is set
  : >"$TAVIX_TEST_TRACE"
  if [ -n "${EXEC_LOG:-}" ]; then  # every program the player starts is written to EXEC_LOG
    strace -f -qq -e trace=execve -o "$EXEC_LOG" "$1/tavix" "$2" >"$E2E_TMP/$3.log" 2>&1 &
    E2E_PIDS+=($!)
    local tracer=$!
    wait_for 5 pgrep -P "$tracer" || fail "$3: the player did not start under strace"
    PLAYER_PID=$(pgrep -P "$tracer" | head -1); E2E_PIDS+=($PLAYER_PID)
  else
    "$1/tavix" "$2" >"$E2E_TMP/$3.log" 2>&1 &
    PLAYER_PID=$!; E2E_PIDS+=($PLAYER_PID)
  fi
  wait_for 10 grep -q "^Play " "$TAVIX_TEST_TRACE" || fail "$3: no play: $(cat "$TAVIX_TEST_TRACE")"
  wait_for 5 xdotool search --onlyvisible --name "^$3\$" || fail "$3: no window titled with the entry"
  WIN=$(xdotool search --onlyvisible --name "^$3\$" | head -1)
}

# played_past MICROSECONDS: the player says (over MPRIS) it plays at least that far in
played_past() {
  local at
  at=$(dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.tavix /org/mpris/MediaPlayer2 \
    org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player string:Position 2>/dev/null |
    sed -n 's/^ *variant *int64 *//p')
  [ -n "$at" ] && [ "$at" -ge "$1" ]
}

# --- seek: rewind to the start, then forward by the stored 2 s ---
# PCM, and formats whose frames mostly carry no timestamp (ADPCM, GSM, WMA): the sound after the
# jump must come from where the key aimed in the file's own decode, at its level from the start (a
# decoder that starts cold, GSM's, is heard at half level for a while). RealMedia goes forward two
# steps: 4 s is a place its demuxer's own search misses.
ffmpeg -v error -i "$E2E_TMP/sweep.wav" -c:a adpcm_ima_wav "$E2E_TMP/sweep-ima.wav" || fail "ffmpeg"
ffmpeg -v error -i "$E2E_TMP/sweep.wav" -ar 8000 -ac 1 -c:a libgsm_ms "$E2E_TMP/sweep-gsm.wav" || fail "ffmpeg"
ffmpeg -v error -i "$E2E_TMP/sweep.wav" -c:a wmav2 -b:a 128k "$E2E_TMP/sweep-wma.wma" || fail "ffmpeg"
ffmpeg -v error -i "$E2E_TMP/sweep.wav" -c:a ac3 -b:a 192k -f rm "$E2E_TMP/sweep-rm.rm" || fail "ffmpeg"
# Where in the sweep a file's own decode is, less where the sweep itself is: a lossy encoder may
# move the file's timeline against the sweep's (FFmpeg's WMA decode starts 46 ms in).
sweep_at() {
  ffmpeg -v error -i "$1" -f s16le -ac 1 -ar 44100 - | python3 -c '
import struct, sys
d = sys.stdin.buffer.read(); x = struct.unpack("<%dh" % (len(d) // 2), d[:len(d) // 2 * 2])
R, W = 44100, 882
out = []
for t in (1.5, 2.0, 2.5, 3.0, 3.5):
    a = int(t * R); seg = x[a:a + W]
    c = [i - 1 + seg[i - 1] / (seg[i - 1] - seg[i]) for i in range(1, W) if seg[i - 1] < 0 <= seg[i]]
    out.append(((len(c) - 1) * R / (c[-1] - c[0]) - 200) / 100 - (a + W / 2) / R)
print("%.4f" % sorted(out)[len(out) // 2])'
}
sweep_shift=$(sweep_at "$E2E_TMP/sweep.wav")
# seek_landing RECORDING: where the sound after the last seek in a recording of the sweep starts,
# and its weakest level in the first 50 ms against its steady one: "SECONDS LEVEL", or "none".
# The position played at each 20 ms of the recording, from the sweep's pitch; after the last jump
# it runs on with the recording's clock, and the jump's first sample is where the seek landed.
seek_landing() {
  python3 - "$1" <<'PY'
import struct, sys
d = open(sys.argv[1], 'rb').read(); n = len(d) // 4
x = struct.unpack('<%dh' % (n * 2), d[:n * 4])[0::2]
R, W = 44100, 882
def pitch(seg):
    c = [i - 1 + seg[i - 1] / (seg[i - 1] - seg[i]) for i in range(1, len(seg)) if seg[i - 1] < 0 <= seg[i]]
    return (len(c) - 1) * R / (c[-1] - c[0]) if len(c) > 3 and max(map(abs, seg)) > 1000 else None
pts = []  # (recording time, position played) at each window's middle
for a in range(0, n - W, W // 2):
    f = pitch(x[a:a + W])
    if f:
        pts.append(((a + W / 2) / R, (f - 200) / 100))
# Runs of windows whose offset (position - time) agrees. A seek moves the offset by a second or
# more; a late buffer on a loaded machine only holds the sound back for a moment, which lowers the
# offset by as much. The sound after the last seek starts with the first run after the last jump.
off = [p - t for t, p in pts]
starts = [0] + [i for i in range(1, len(off)) if abs(off[i] - off[i - 1]) >= 0.02]
# (a window astride a jump or a gap hears two pitches at once: a run of a window or two is no sound)
runs = [(a, b) for a, b in zip(starts, starts[1:] + [len(off)]) if b - a > 2]
sys.stderr.write('runs (recording s: windows @ offset): ' + ' '.join(
    '%.2f:%d@%.3f' % (pts[a][0], b - a, off[a]) for a, b in runs) + '\n')
jumps = [j for j in range(1, len(runs)) if abs(off[runs[j][0]] - off[runs[j - 1][1] - 1]) >= 0.4]
if not runs:
    print('none'); sys.exit()
a, b = runs[jumps[-1] if jumps else 0]
if b - a < 10 or len(off) - a < 20:
    print('none'); sys.exit()
o = sorted(off[a:b])[(b - a) // 2]
# the jump lies within the 10 ms before the run's first window
t0 = pts[a][0] - W / 2 / R
# The level of the sound after the jump, 5 ms at a time, against the run's own (the sweep's level
# is steady). The jump lies before the run's first window is 5 ms in, or at the end of the silence
# the output's flush may leave; what is heard before it is no part of the seek (the file's start,
# from the rewinds, is at a codec's cold level).
B = R // 200
def rms(at):
    seg = x[at:at + B]
    return (sum(v * v for v in seg) / B) ** 0.5
end = int((pts[b - 1][0] + W / 2 / R) * R) - B
steady = sorted(rms(k) for k in range(int(t0 * R) + R // 5, end, B))
steady = steady[len(steady) // 2] if steady else 1
lv = [rms(int(t0 * R) + (k - 1) * B) for k in range(18)]
quiet = [k for k in range(6) if lv[k] < 0.1 * steady]
onset = quiet[-1] + 1 if quiet else 2
# (the onset's own 5 ms may hold the jump)
print('%.3f %.2f' % (t0 + o, min(lv[onset + 1:onset + 11]) / steady))
PY
}
for entry in "sweep 1" "sweep-ima 1" "sweep-gsm 1" "sweep-wma 1" "sweep-rm 2"; do
  read -r name steps <<<"$entry"
  file=$(ls "$E2E_TMP/$name".*)
  dir=$(make_player_dir "seek-$name")
  ini_with "$dir" position_tune=2 "${keys[@]}"
  PULSE_LATENCY_MSEC=20 record_start "$E2E_TMP/seek.raw"
  play_file "$dir" "$file" "$name"
  # The keys are pressed once the player is a second past where they aim, so that the sound jumps
  # back however late a loaded machine lets them arrive; four rewinds reach the start from there.
  wait_for 10 played_past $(((steps * 2 + 1) * 1000000)) || fail "$name: the player never played past $((steps * 2 + 1)) s"
  xdotool windowactivate --sync "$WIN" key F7 F7 F7 F7 $(printf 'F8 %.0s' $(seq "$steps")) || fail "xdotool"
  wait_for 3 bash -c "[ \$(grep -c '^Seek ' '$TAVIX_TEST_TRACE') -ge $((steps + 4)) ]" || fail "$name: F7 and F8 did not seek: $(cat "$TAVIX_TEST_TRACE")"
  # recorded until the player has played 1.5 s past the aim: a seek that decodes its way there may
  # take a while on a busy machine
  aim_us=$(($(grep '^Seek ' "$TAVIX_TEST_TRACE" | tail -1 | cut -d' ' -f2) * 100000 + 1500000))
  wait_for 10 played_past "$aim_us" || fail "$name: the player never played past $aim_us us: $(cat "$TAVIX_TEST_TRACE")"
  record_stop
  kill "$PLAYER_PID" 2>/dev/null; wait "$PLAYER_PID" 2>/dev/null
  target=$(grep '^Seek ' "$TAVIX_TEST_TRACE" | tail -1 | cut -d' ' -f2)
  [ "$(grep '^Seek ' "$TAVIX_TEST_TRACE" | tail -$((steps + 1)) | head -1)" = "Seek 0" ] || fail "$name: rewind did not go to the start: $(cat "$TAVIX_TEST_TRACE")"
  [ "$target" -ge $((steps * 20)) ] && [ "$target" -le $((steps * 20 + 1)) ] || fail "$name: forward from the start aimed at $target tenths, not $((steps * 2)) s"
  landed=$(seek_landing "$E2E_TMP/seek.raw")
  read -r landed weakest <<<"$landed"
  [ "$landed" != none ] || fail "$name: no steady sweep after the seek in the recording"
  python3 -c "import sys; sys.exit(0 if $weakest >= 0.8 else 1)" \
    || fail "$name: the sound after the seek starts at $weakest of its level"
  shift=$(python3 -c "print($(sweep_at "$file") - $sweep_shift)")
  python3 -c "import sys; sys.exit(0 if abs($landed - $shift - $target / 10) <= 0.03 else 1)" \
    || fail "$name: the seek to $target tenths landed at $landed s of the sweep, the file's decode is $shift s on"
  pass "$name: the seek to $target tenths landed at $landed s of the sweep, the file's decode is $shift s on; its first 50 ms at $weakest of its level or more"
done

# --- a seek that decodes its way to the place: RealMedia whose packets cannot be searched. A sweep
# of 288 AC-3 frames with the encoder's delay (the same 100 Hz a second), looped for 1,856 s; the
# desktop sends the player to 1,802.5 s (7 s into the loop, far from where the sound was, so that the
# jump is plain), which takes a second or more of decoding. Meanwhile the window answers the desktop
# and shows the place asked for; then the sound plays from there.
sox -r 44100 -c 2 -n "$E2E_TMP/sweep-loop.wav" synth 442112s sine 200:1202.52 gain -6 || fail "sox"
ffmpeg -v error -i "$E2E_TMP/sweep-loop.wav" -c:a ac3 -b:a 192k "$E2E_TMP/sweep.ac3" || fail "ffmpeg"
ffmpeg -v error -stream_loop 184 -i "$E2E_TMP/sweep.ac3" -c:a copy -f rm "$E2E_TMP/long.rm" || fail "ffmpeg"
python3 "$(dirname "$0")/rm_unsearchable.py" "$E2E_TMP/long.rm" "$E2E_TMP/long.rm" || fail "rm_unsearchable"
mpris_position() {  # the position the player tells the desktop, in microseconds; fails without an answer
  dbus-send --session --print-reply --reply-timeout="$1" --dest=org.mpris.MediaPlayer2.tavix /org/mpris/MediaPlayer2 \
    org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player string:Position 2>/dev/null |
    sed -n 's/^ *variant *int64 *//p' | grep .
}
dir=$(make_player_dir seek-long)
PULSE_LATENCY_MSEC=20 record_start "$E2E_TMP/seek.raw"
play_file "$dir" "$E2E_TMP/long.rm" long
wait_for 10 played_past 1000000 || fail "long: the player never played past 1 s"
track=$(dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.tavix /org/mpris/MediaPlayer2 \
  org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player string:Metadata |
  grep -A1 '"mpris:trackid"' | sed -n 's/^ *variant *object path *"\(.*\)"/\1/p')
dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.tavix /org/mpris/MediaPlayer2 \
  org.mpris.MediaPlayer2.Player.SetPosition objpath:"$track" int64:1802500000 >/dev/null || fail "long: SetPosition"
# the call queues the seek and returns; the read comes after it in the window's queue
at=$(mpris_position 600) || fail "long: the window did not answer within 0.6 s of the seek: $(cat "$TAVIX_TEST_TRACE")"
[ "$at" -ge 1802500000 ] && [ "$at" -lt 1803500000 ] || fail "long: the position shown during the seek is $at us"
grep -q '^Seek 18025$' "$TAVIX_TEST_TRACE" || fail "long: no seek to 1,802.5 s: $(cat "$TAVIX_TEST_TRACE")"
wait_for 20 played_past 1804000000 || fail "long: the player never played past 1,804 s: $(cat "$TAVIX_TEST_TRACE")"
record_stop
kill "$PLAYER_PID" 2>/dev/null; wait "$PLAYER_PID" 2>/dev/null
read -r landed weakest <<<"$(seek_landing "$E2E_TMP/seek.raw")"
[ "$landed" != none ] || fail "long: no steady sweep after the seek in the recording"
shift=$(python3 -c "print($(sweep_at "$E2E_TMP/sweep.ac3") - $sweep_shift)")
aim=$(python3 -c "print(1802.5 % (288 * 1536 / 44100))")  # in the loop
python3 -c "import sys; sys.exit(0 if abs($landed - $shift - $aim) <= 0.03 else 1)" \
  || fail "long: the seek to 1,802.5 s ($aim s into the loop) landed at $landed s of the sweep, the loop's decode is $shift s on"
pass "a seek that decodes its way: the window answered at once showing $at us, and the sound landed at $landed s of the sweep"

# --- RealAudio 1.0 as FFmpeg writes it: its header gives no length, yet the player shows one and
# the keys seek in it. On a sink of the file's own rate the recording holds the file's decoded sound
# (near its samples, past the player's resampler): the sound after F8 is found in FFmpeg's own
# decode where the key aimed.
sox -n -r 8000 -c 1 "$E2E_TMP/sweep8k.wav" synth 10 sine 300:900 gain -6 || fail "sox"
ffmpeg -v error -i "$E2E_TMP/sweep8k.wav" -c:a real_144 -f rm "$E2E_TMP/ra.ra" || fail "ffmpeg"
ffmpeg -v error -i "$E2E_TMP/ra.ra" -c:a pcm_s16le "$E2E_TMP/ra-decode.wav" || fail "ffmpeg"
ra_sink=$(pactl load-module module-null-sink sink_name=tavix_ra format=float32le rate=8000 channels=1) || fail "pactl"
E2E_PULSE_MODULES+=("$ra_sink")
pactl set-default-sink tavix_ra && pactl set-sink-volume tavix_ra 100% || fail "pactl"
dir=$(make_player_dir seek-ra)
ini_with "$dir" position_tune=2 "${keys[@]}"
parec --latency-msec=20 -d tavix_ra.monitor --raw --format=float32le --rate=8000 --channels=1 >"$E2E_TMP/ra.raw" &
REC_PID=$!; E2E_PIDS+=($REC_PID)
play_file "$dir" "$E2E_TMP/ra.ra" ra
shown_length() {  # the length the player tells the desktop, in microseconds
  dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.tavix /org/mpris/MediaPlayer2 \
    org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player string:Metadata 2>/dev/null |
    grep -A1 '"mpris:length"' | sed -n 's/^ *variant *int64 *//p'
}
length_is_10s() { length=$(shown_length); [ -n "$length" ] && [ "$length" -ge 9900000 ] && [ "$length" -le 10100000 ]; }
wait_for 5 length_is_10s || fail "ra: the length shown is '$length' us, not 10 s"
wait_for 10 played_past 1000000 || fail "ra: the player never played past 1 s"
xdotool windowactivate --sync "$WIN" key F7 F7 F7 F7 F8 || fail "xdotool"
wait_for 3 bash -c "[ \$(grep -c '^Seek ' '$TAVIX_TEST_TRACE') -ge 5 ]" || fail "ra: F7 and F8 did not seek: $(cat "$TAVIX_TEST_TRACE")"
wait_for 10 played_past 3000000 || fail "ra: the player never played past 3 s after the seek"
record_stop
kill "$PLAYER_PID" 2>/dev/null; wait "$PLAYER_PID" 2>/dev/null
pactl set-default-sink "$sink"
[ "$(grep '^Seek ' "$TAVIX_TEST_TRACE" | tail -1)" = "Seek 20" ] || fail "ra: the keys aimed elsewhere than 2 s: $(grep '^Seek ' "$TAVIX_TEST_TRACE")"
landed=$(python3 "$(dirname "$0")/audio_analyse.py" "$E2E_TMP/ra.raw" jump "$E2E_TMP/ra-decode.wav" --rate 8000 --chans 1 --near)
[ "$landed" != none ] && python3 -c "import sys; sys.exit(0 if abs($landed - 2) <= 0.03 else 1)" \
  || fail "ra: the sound after the seek to 2 s is the file's decode from $landed s"
pass "RealAudio 1.0: a length of $length us is shown, and the sound after the seek to 2 s is the file's decode from $landed s"

# --- volume down: RMS of the recording before and after the key ---
level_step() {  # NAME SETTINGS...: plays the steady tone, presses Ctrl+Down, prints "before after"
  local name=$1; shift
  local d; d=$(make_player_dir "$name")
  ini_with "$d" "$@" "${keys[@]}"
  PULSE_LATENCY_MSEC=20 record_start "$E2E_TMP/$name.raw"
  play_file "$d" "$E2E_TMP/level.wav" level
  sleep 1.5
  xdotool windowactivate --sync "$WIN" key ctrl+Down || fail "xdotool"
  wait_for 3 grep -q "^Volume " "$TAVIX_TEST_TRACE" || fail "$name: Ctrl+Down did not step the volume: $(cat "$TAVIX_TEST_TRACE")"
  sleep 2
  record_stop
  kill "$PLAYER_PID" 2>/dev/null
  python3 - "$E2E_TMP/$name.raw" <<'PY'
import math, struct, sys
d = open(sys.argv[1], 'rb').read(); n = len(d) // 4
x = struct.unpack('<%dh' % (n * 2), d[:n * 4])[0::2]
B = 4410  # 100 ms blocks of the sounding part
first = next(i for i, v in enumerate(x) if abs(v) > 300)
last = max(i for i, v in enumerate(x) if abs(v) > 300)
rms = [math.sqrt(sum(v * v for v in x[a:a + B]) / B) for a in range(first + B, last - 2 * B, B)]
# the level before the key and the level after it: the first and the last second of the tone
print('%.1f %.1f' % (sorted(rms[:10])[5], sorted(rms[-10:])[5]))
PY
}
check_ratio() {  # NAME BEFORE AFTER WANTED
  python3 -c "import sys; r = $3 / $2; sys.exit(0 if abs(r - $4) <= 0.006 else 1)" \
    || fail "$1: level went from $2 to $3 (ratio $(python3 -c "print(round($3 / $2, 4))")), wanted $4"
}

pactl set-sink-volume "$sink" 100% || fail "pactl"
read -r before after < <(level_step channel local_volume=1 volume_tune=2)
grep -q "^Volume channel 0.98$" "$TAVIX_TEST_TRACE" || fail "channel: $(grep ^Volume "$TAVIX_TEST_TRACE")"
pactl get-sink-volume "$sink" | grep -q " 100% " || fail "channel: the sink's volume was touched: $(pactl get-sink-volume "$sink")"
check_ratio channel "$before" "$after" 0.98
pass "volume down on the channel: level $before -> $after ($(python3 -c "print(round($after / $before, 4))"), wanted 0.98)"

export EXEC_LOG=$E2E_TMP/exec.txt
read -r before after < <(level_step system local_volume=0 volume_tune=2)
unset EXEC_LOG
grep -q "^Volume system 0.98$" "$TAVIX_TEST_TRACE" || fail "system: $(grep ^Volume "$TAVIX_TEST_TRACE")"
started=$(grep -c 'execve(' "$E2E_TMP/exec.txt")
[ "$started" -eq 1 ] || fail "system: the player started programs: $(grep 'execve(' "$E2E_TMP/exec.txt" | tail -n +2)"
vol=$(pactl get-sink-volume "$sink")
pactl set-sink-volume "$sink" 100%
echo "$vol" | grep -q " 98% " || fail "system: the sink's volume is not 98 %: $vol"
check_ratio system "$before" "$after" 0.9412
pass "volume down on the sink: level $before -> $after ($(python3 -c "print(round($after / $before, 4))"), wanted 0.98^3 = 0.9412)"
