#!/bin/bash
# A tracker module, a MIDI file and a local HTTP stream, each given on the command line, play on the
# null sink; the module's and the stream's tones are recognised. Files whose header gives no length
# play to their last sample.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/playback_lib.sh"

dir=$(make_player_dir formats)
export TAVIX_TEST_TRACE=$E2E_TMP/trace.txt
fixtures=$TAVIX_SOURCE_DIR/tests/fixtures
python3 "$fixtures/make_tone_mod.py" "$E2E_TMP/tone.mod" || fail "module fixture"
python3 "$fixtures/make_tone_midi.py" "$E2E_TMP/tone.mid" 3 || fail "MIDI fixture"
mkdir -p "$E2E_TMP/www"
sox -n -r 44100 -c 2 "$E2E_TMP/www/tone.wav" synth 3 sine 660 gain -6 || fail "sox"

# plays LOCATION for a while; the recording goes to FILE
play_and_record() {
  : >"$TAVIX_TEST_TRACE"
  record_start "$2"
  "$dir/tavix" "$1" >"$E2E_TMP/out.log" 2>&1 &
  local pid=$!; E2E_PIDS+=($pid)
  wait_for 15 grep -q "^Play " "$TAVIX_TEST_TRACE" || fail "$1 did not play: $(cat "$TAVIX_TEST_TRACE")"
  grep -q "^Message" "$TAVIX_TEST_TRACE" && fail "$1: $(cat "$TAVIX_TEST_TRACE")"
  sleep 2.5
  record_stop
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
}

play_and_record "$E2E_TMP/tone.mod" "$E2E_TMP/mod.raw"
f=$(dominant_freq "$E2E_TMP/mod.raw" 0.3 1)
[ "$f" -ge 480 ] && [ "$f" -le 560 ] || fail "module: recorded $f Hz, wanted about 518"
pass "tracker module plays ($f Hz)"

play_and_record "$E2E_TMP/tone.mid" "$E2E_TMP/mid.raw"
level=$(rms_from_onset "$E2E_TMP/mid.raw" 1)
[ "$level" -gt 100 ] || fail "MIDI file: recorded level $level"
pass "MIDI file plays (level $level)"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$E2E_TMP/www" >/dev/null 2>&1 &
E2E_PIDS+=($!)
# a busy machine can take seconds to start Python; the stream-shape script allows the same
wait_for 30 curl -sf -o /dev/null "http://127.0.0.1:$port/tone.wav" || fail "http server"
play_and_record "http://127.0.0.1:$port/tone.wav" "$E2E_TMP/http.raw"
f=$(dominant_freq "$E2E_TMP/http.raw" 0.3 1)
check_freq "$f" 660 || fail "HTTP stream: recorded $f Hz, wanted 660"
pass "HTTP stream plays"

# A file whose header gives no length plays to its last sample, and the shown length becomes the
# decoded one at the end: an MP3 without a frame count, whose length the demuxer guesses from the
# bit rate of its first, dense second (4.6 s of 8), and a chained Ogg, whose last page gives only its
# last part's length (2 s of 7).
sox -n -r 44100 -c 2 "$E2E_TMP/noise.wav" synth 1 whitenoise gain -8 || fail "sox"
sox -n -r 44100 -c 2 "$E2E_TMP/tone7.wav" synth 7 sine 440 gain -6 || fail "sox"
sox "$E2E_TMP/noise.wav" "$E2E_TMP/tone7.wav" "$E2E_TMP/guess.wav" || fail "sox concat"
ffmpeg -v error -i "$E2E_TMP/guess.wav" -c:a libmp3lame -q:a 4 -write_xing 0 "$E2E_TMP/guess.mp3" || fail "ffmpeg"
sox -n -r 44100 -c 2 "$E2E_TMP/part1.wav" synth 5 sine 440 gain -6 || fail "sox"
sox -n -r 44100 -c 2 "$E2E_TMP/part2.wav" synth 2 sine 660 gain -6 || fail "sox"
for part in part1 part2; do
  ffmpeg -v error -i "$E2E_TMP/$part.wav" -c:a libvorbis "$E2E_TMP/$part.ogg" || fail "ffmpeg"
done
cat "$E2E_TMP/part1.ogg" "$E2E_TMP/part2.ogg" >"$E2E_TMP/chained.ogg"
# a file opened while new files do not join lists plays alone in a temporary list
whole=$(make_player_dir formats-whole)
printf '[main]\r\nadd_to_list=0\r\n' >"$whole/tavix.ini"
for pair in "guess.mp3 8" "chained.ogg 7"; do
  read -r name seconds <<<"$pair"
  : >"$TAVIX_TEST_TRACE"
  record_play "$E2E_TMP/whole.raw" "$whole" "$E2E_TMP/$name" $((seconds + 10))
  grep -q "^End " "$TAVIX_TEST_TRACE" || fail "$name did not end: $(cat "$TAVIX_TEST_TRACE")"
  secs=$(heard_seconds "$E2E_TMP/whole.raw")
  within "$secs" $((seconds - 1)).8 "$seconds.2" || fail "the $seconds-second $name was heard for $secs s: $(cat "$TAVIX_TEST_TRACE")"
  grep -q "^Length ${seconds}0$" "$TAVIX_TEST_TRACE" || fail "$name: the shown length did not become $seconds s: $(cat "$TAVIX_TEST_TRACE")"
  pass "$name plays whole ($secs s) and shows its length once decoded"
done
