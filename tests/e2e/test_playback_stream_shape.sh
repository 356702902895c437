#!/bin/bash
# Streams that change shape part-way play through on the null sink: an MP3 of a mono file joined to a
# stereo one, the same bytes from a local HTTP server, and a chained Ogg (a mono Vorbis stream, then a
# stereo one). The channel keeps the format it was opened with: the recording holds the first part's
# tone, then the second part's in both channels, and the entry ends without a crash. Files that hold
# no audio (4 GB of zeros, random bytes) are reported as not opening after a bounded read, while the
# window goes on answering.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/playback_lib.sh"

dir=$(make_player_dir shape)
# a file opened while new files do not join lists plays in a temporary list, which ends the program
printf '[main]\r\nadd_to_list=0\r\n' >"$dir/tavix.ini"
export TAVIX_TEST_TRACE=$E2E_TMP/trace.txt
pactl set-sink-volume "${TAVIX_TEST_SINK:-tavix_null}" 100% || fail "pactl"
www=$E2E_TMP/www
mkdir -p "$www"
# part FREQ CHANNELS SECONDS CODEC OUT: FREQ Hz (stereo: the right channel at half the level)
part() {
  local shape=(-ac 1)
  [ "$2" = 2 ] && shape=(-af "pan=stereo|c0=c0|c1=0.5*c0")
  ffmpeg -nostdin -v error -y -f lavfi -i "sine=frequency=$1:duration=$3" "${shape[@]}" -ar 44100 -c:a "$4" "$5" \
    || fail "ffmpeg $5"
}
part 440 1 2 libmp3lame "$E2E_TMP/mono.mp3"
part 660 2 2 libmp3lame "$E2E_TMP/stereo.mp3"
cat "$E2E_TMP/mono.mp3" "$E2E_TMP/stereo.mp3" >"$www/Joined.mp3"
# the length of a chained Ogg is read from its last stream alone: that one is the longer
part 440 1 2 libvorbis "$E2E_TMP/mono.ogg"
part 660 2 3 libvorbis "$E2E_TMP/stereo.ogg"
cat "$E2E_TMP/mono.ogg" "$E2E_TMP/stereo.ogg" >"$www/Chained.ogg"
# the files that hold no audio, made while the others play (at the lowest priority: the player
# keeps the processor it needs)
truncate -s 4G "$E2E_TMP/Zeros.mp3"
nice -n 19 python3 -c "import random, sys; sys.stdout.buffer.write(random.Random(53).randbytes(64 << 20))" >"$E2E_TMP/Noise.mp3" &
noise=$!

# plays_through LOCATION: the player on LOCATION until its temporary list ends; the recording of
# the sink is $E2E_TMP/rec.raw
plays_through() {
  : >"$TAVIX_TEST_TRACE"
  record_play "$E2E_TMP/rec.raw" "$dir" "$1" 20
  wait "$pid"
  local rc=$?
  [ "$rc" = 0 ] || fail "$1: the player ended with status $rc: $(tail -5 "$E2E_TMP/player.log")"
  grep -q "^End " "$TAVIX_TEST_TRACE" || fail "$1 ended without playing through: $(cat "$TAVIX_TEST_TRACE")"
  grep -q "^Message" "$TAVIX_TEST_TRACE" && fail "$1: $(cat "$TAVIX_TEST_TRACE")"
  local ch f
  for ch in 0 1; do
    f=$(dominant_freq "$E2E_TMP/rec.raw" 0.3 1 $ch)
    check_freq "$f" 440 || fail "$1, first part, channel $ch: recorded $f Hz, wanted 440"
    f=$(dominant_freq "$E2E_TMP/rec.raw" 2.4 1 $ch)
    check_freq "$f" 660 || fail "$1, second part, channel $ch: recorded $f Hz, wanted 660"
  done
}

plays_through "$www/Joined.mp3"
pass "a mono MP3 joined to a stereo one plays through, the stereo part in both channels"
plays_through "$www/Chained.ogg"
pass "a chained Ogg, mono then stereo, plays through"
python3 "$(dirname "$0")/audio_http_server.py" "$www" "$E2E_TMP/port" 2>"$E2E_TMP/server.log" &
E2E_PIDS+=($!)
wait_for 30 test -s "$E2E_TMP/port" || fail "http server: $(cat "$E2E_TMP/server.log")"
plays_through "http://127.0.0.1:$(cat "$E2E_TMP/port")/Joined.mp3"
pass "the joined MP3 from an HTTP server plays through"

# no audio at all: reported as a file that will not open, after a bounded read (the whole 4 GB is
# not read), with the window's loop answering meanwhile
wait "$noise" || fail "no Noise.mp3"
for name in Zeros Noise; do
  : >"$TAVIX_TEST_TRACE"
  TAVIX_TEST_LOOP_WATCH=1 "$dir/tavix" "$E2E_TMP/$name.mp3" >>"$E2E_TMP/player.log" 2>&1 &
  pid=$!; E2E_PIDS+=($pid)
  wait_for 20 grep -q "^Message $name: Invalid stream .\$" "$TAVIX_TEST_TRACE" \
    || fail "$name.mp3 was not reported: $(grep -v '^Loop' "$TAVIX_TEST_TRACE")"
  wait_for 5 grep -q "^LoopAlive" "$TAVIX_TEST_TRACE" || fail "$name.mp3: the window's loop does not run"
  gap=$(sed -n 's/^LoopGap //p' "$TAVIX_TEST_TRACE" | sort -n | tail -1)
  # a generous bound: reading the whole file stood the window still for minutes
  [ "${gap:-0}" -lt 10000 ] || fail "$name.mp3: the window stood still ${gap} ms"
  kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null  # the error box it shows waits for an answer
  pass "$name.mp3 is reported as not opening (longest stand-still ${gap:-0} ms)"
done
