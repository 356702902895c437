#!/bin/bash
# The hourly time signal sounds on the ALSA and the JACK outputs too: on a wall clock started at
# 11:59:51 the 440 Hz entry pauses at 59:56, a 600 Hz beep of half a second is heard on the full
# hour through the output itself (ALSA's "default" device recorded on the PulseAudio null sink; the
# player's JACK ports recorded by jack_rec), and the next entry starts at 00:05.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/playback_lib.sh"
command -v jack_rec >/dev/null || fail "jack_rec is not installed"
jack_lsp >/dev/null 2>&1 || fail "no JACK server"

here=$(cd "$(dirname "$0")" && pwd)
export TAVIX_TEST_TRACE=$E2E_TMP/trace.txt
sox -n -r 44100 -c 2 "$E2E_TMP/A440.wav" synth 30 sine 440 gain -6 || fail "sox"
sox -n -r 44100 -c 2 "$E2E_TMP/A660.wav" synth 30 sine 660 gain -6 || fail "sox"
printf '#EXTM3U\n%s\n%s\n' "$E2E_TMP/A440.wav" "$E2E_TMP/A660.wav" >"$E2E_TMP/two.m3u8"

# check_signal NAME RECORDING: the beep is in the recording, 600 Hz for about 500 ms, and it is the
# only sound between the paused entry and the next one
check_signal() {
  local segments tone
  segments=$(python3 "$here/audio_analyse.py" "$2" segments --rate "${3:-44100}")
  echo "$1: $segments"
  tone=$(echo "$segments" | awk '$3 > 570 && $3 < 630 { d = $2 - $1; if (d > best) { best = d; line = $0 } } END { print line }')
  [ -n "$tone" ] || fail "$1: no 600 Hz beep was heard: $segments"
  within "$(echo "$tone" | awk '{ print $2 - $1 }')" 0.4 0.6 || fail "$1: the beep should sound for 500 ms: $tone"
  # the pause before the hour is silent: the entry's sound ends seconds before the beep
  local entry_end
  entry_end=$(echo "$segments" | awk -v s="$(echo "$tone" | cut -d' ' -f1)" '$1 < s && ($3 < 570 || $3 > 630) { e = $2 } END { print e }')
  [ -n "$entry_end" ] || fail "$1: the entry was not heard before the beep: $segments"
  within "$(echo "$tone $entry_end" | awk '{ print $1 - $4 }')" 1.5 5.0 || fail "$1: the pause before the beep is not silent: $segments"
  pass "$1: a 600 Hz beep of half a second on the full hour"
}

# start_radio OUTPUT: the player on that stored output (1 JACK, 2 ALSA) in radio mode at 11:59:51
start_radio() {
  local dir
  dir=$(make_player_dir "radio-$1")
  printf '[main]\r\nradio_mode=1\r\noutput=%s\r\ndevice=0\r\n' "$1" | iconv -f UTF-8 -t UTF-16LE \
    | { printf '\xff\xfe'; cat; } >"$dir/tavix.ini"
  : >"$TAVIX_TEST_TRACE"
  TAVIX_TEST_WALLCLOCK=11:59:51 "$dir/tavix" "$E2E_TMP/two.m3u8" >"$E2E_TMP/player-$1.log" 2>&1 &
  PLAYER_PID=$!; E2E_PIDS+=($PLAYER_PID)
  wait_for 10 grep -q "^Play .*A440" "$TAVIX_TEST_TRACE" || fail "output $1: no play: $(cat "$TAVIX_TEST_TRACE")"
}

# --- ALSA ---
parec --latency-msec=20 -d "${TAVIX_TEST_SINK:-tavix_null}.monitor" --raw --format=float32le --rate=44100 \
  --channels=2 >"$E2E_TMP/alsa.raw" &
REC_PID=$!; E2E_PIDS+=($REC_PID)
start_radio 2
wait_for 15 grep -q "^Tone 600" "$TAVIX_TEST_TRACE" || fail "ALSA: no tone: $(cat "$TAVIX_TEST_TRACE")"
wait_for 10 grep -q "^Play .*A660" "$TAVIX_TEST_TRACE" || fail "ALSA: the next entry never started"
record_stop
kill "$PLAYER_PID"; wait "$PLAYER_PID" 2>/dev/null
grep -q "^Message" "$TAVIX_TEST_TRACE" && fail "ALSA: $(grep ^Message "$TAVIX_TEST_TRACE")"
check_signal ALSA "$E2E_TMP/alsa.raw"

# --- JACK ---
start_radio 1
ports() { jack_lsp 2>/dev/null | grep -iE '^tavix[^:]*:out_[0-9]+$'; }
wait_for 5 bash -c "jack_lsp 2>/dev/null | grep -qiE '^tavix[^:]*:out_1\$'" || fail "JACK: no ports of the player: $(jack_lsp)"
# from about 11:59:51.5 to 12:00:03.5: the entry, the pause and the beep
jack_rec -f "$E2E_TMP/jack.wav" -d 12 $(ports | head -1) >"$E2E_TMP/jack_rec.log" 2>&1 &
JREC=$!; E2E_PIDS+=($JREC)
wait_for 15 grep -q "^Tone 600" "$TAVIX_TEST_TRACE" || fail "JACK: no tone: $(cat "$TAVIX_TEST_TRACE")"
wait "$JREC" 2>/dev/null
wait_for 10 grep -q "^Play .*A660" "$TAVIX_TEST_TRACE" || fail "JACK: the next entry never started"
kill "$PLAYER_PID"; wait "$PLAYER_PID" 2>/dev/null
grep -q "^Message" "$TAVIX_TEST_TRACE" && fail "JACK: $(grep ^Message "$TAVIX_TEST_TRACE")"
[ -s "$E2E_TMP/jack.wav" ] || fail "jack_rec recorded nothing: $(cat "$E2E_TMP/jack_rec.log")"
check_signal JACK "$E2E_TMP/jack.wav" 48000
echo "all signal output checks passed"
