#!/bin/bash
# Radio mode in the whole program on a wall clock started at 11:59:50: the music pauses at 59:56, a
# 600 Hz beep of half a second sounds on the full hour, and the next entry starts at 00:05. Then a
# volume key and SIGTERM (as the desktop's power-off sends it): the player closes as its window's
# close does and the new channel volume is in the settings file.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/playback_lib.sh"

here=$(cd "$(dirname "$0")" && pwd)
export TAVIX_TEST_TRACE=$E2E_TMP/trace.txt
sink=${TAVIX_TEST_SINK:-tavix_null}
sox -n -r 44100 -c 2 "$E2E_TMP/A440.wav" synth 30 sine 440 gain -6 || fail "sox"
sox -n -r 44100 -c 2 "$E2E_TMP/A660.wav" synth 30 sine 660 gain -6 || fail "sox"
printf '#EXTM3U\n%s\n%s\n' "$E2E_TMP/A440.wav" "$E2E_TMP/A660.wav" >"$E2E_TMP/two.m3u8"
dir=$(make_player_dir radio)
{ printf '[main]\r\nradio_mode=1\r\nhk_volume-=Ctrl+Alt+Down|Ctrl+Down\r\n'; } | iconv -f UTF-8 -t UTF-16LE \
  | { printf '\xff\xfe'; cat; } >"$dir/tavix.ini"
: >"$TAVIX_TEST_TRACE"

# The recording starts first; the bytes it holds when the player starts give the player's time zero.
rec=$E2E_TMP/radio.raw
parec --latency-msec=20 -d "$sink.monitor" --raw --format=float32le --rate=44100 --channels=2 >"$rec" &
REC_PID=$!; E2E_PIDS+=($REC_PID)
wait_for 5 bash -c "[ \$(stat -c %s '$rec') -ge 35280 ]" || fail "the recorder delivers nothing"
zero=$(stat -c %s "$rec")
PULSE_LATENCY_MSEC=20 TAVIX_TEST_WALLCLOCK=11:59:50 "$dir/tavix" "$E2E_TMP/two.m3u8" >"$E2E_TMP/player.log" 2>&1 &
PLAYER_PID=$!; E2E_PIDS+=($PLAYER_PID)
wait_for 10 grep -q "^Play " "$TAVIX_TEST_TRACE" || fail "no play: $(cat "$TAVIX_TEST_TRACE")"
wait_for 20 grep -q "A660" "$TAVIX_TEST_TRACE" || fail "the next entry never started: $(cat "$TAVIX_TEST_TRACE")"
sleep 2
record_stop
[ -n "${KEEP_RECORDING:-}" ] && cp "$rec" "$KEEP_RECORDING"

# runs of sound relative to the player's start: start end frequency
offset=$(python3 -c "print($zero / (44100 * 8))")
segments=$(python3 "$here/audio_analyse.py" "$rec" segments | awk -v o="$offset" '{ printf "%.3f %.3f %.1f\n", $1 - o, $2 - o, $3 }')
echo "$segments"
# runs starting before 8 s are the 440 Hz entry, 8-13 s the beep, later the 660 Hz entry (one part
# may be cut into several runs where a loaded machine drops a few milliseconds)
# span LO HI: the first start, the last end, the frequency of the longest run and the seconds of sound
span() {
  echo "$segments" | awk -v lo="$1" -v hi="$2" '$1 >= lo && $1 < hi {
    if (!n++) a = $1; b = $2; d = $2 - $1; s += d; if (d > best) { best = d; f = $3 } }
    END { if (n) print a, b, f, s }'
}
first=$(span -100 8)
tone=$(span 8 13)
next=$(span 13 100)
[ -n "$first" ] && [ -n "$tone" ] && [ -n "$next" ] || fail "expected the entry, the beep and the next entry: $segments"
within "$(echo "$first" | cut -d' ' -f3)" 420 460 || fail "the first entry is 440 Hz: $first"
# (the recorder asks for 20 ms, which holds the idle null sink to that latency; left at its own, the
# silent sink renders up to its latency ahead and the beep lands early in the recording)
within "$(echo "$first" | cut -d' ' -f2)" 5.8 7.3 || fail "440 Hz should end with the pause at 59:56: $first"
within "$(echo "$tone" | cut -d' ' -f3)" 570 630 || fail "the beep is 600 Hz: $tone"
within "$(echo "$tone" | cut -d' ' -f1)" 9.7 10.3 || fail "the beep should start on the full hour: $tone"
within "$(echo "$tone" | cut -d' ' -f4)" 0.48 0.52 || fail "the beep should sound for 500 ms: $tone"
within "$(echo "$tone" | awk '{ print $2 - $1 }')" 0.48 0.6 || fail "one beep, not two: $segments"
within "$(echo "$next" | cut -d' ' -f3)" 630 690 || fail "the next entry is 660 Hz: $next"
within "$(echo "$next" | cut -d' ' -f1)" 15.0 16.3 || fail "the next entry should start at 00:05: $next"
pass "pause, beep on the hour, next entry"

# --- a volume key, then SIGTERM ---
win=$(xdotool search --onlyvisible --pid "$PLAYER_PID" | head -1)
[ -n "$win" ] || fail "no window of the player"
xdotool windowactivate --sync "$win" key ctrl+Down || fail "xdotool"
wait_for 3 grep -q "^Volume channel" "$TAVIX_TEST_TRACE" || fail "the volume key did nothing: $(cat "$TAVIX_TEST_TRACE")"
volume=$(grep "^Volume channel" "$TAVIX_TEST_TRACE" | tail -1 | cut -d' ' -f3)
kill -TERM "$PLAYER_PID"
wait_for 10 bash -c "! kill -0 $PLAYER_PID 2>/dev/null" || fail "SIGTERM did not close the player"
stored=$(ini_text "$dir/tavix.ini" | grep '^local_volume_value=' | cut -d= -f2)
within "$stored" "$(python3 -c "print($volume - 0.001)")" "$(python3 -c "print($volume + 0.001)")" \
  || fail "local_volume_value is '$stored', the channel volume was $volume"
pass "SIGTERM keeps the new channel volume ($stored)"
