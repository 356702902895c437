#!/bin/bash
# A WAV file given on the command line plays on the PulseAudio null sink: the recording carries its
# 440 Hz tone and the window's title is the entry's title; a 16-bit file comes out bit for bit on the
# 16-bit sink. A missing file reports "Invalid stream ." under the entry's title.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/playback_lib.sh"

dir=$(make_player_dir pulse)
# a file opened while new files do not join lists plays in a temporary list, which ends the program
printf '[main]\r\nadd_to_list=0\r\n' >"$dir/tavix.ini"
sox -n -r 44100 -c 2 "$E2E_TMP/Tone Four-Forty.wav" synth 4 sine 440 gain -6 || fail "sox"
export TAVIX_TEST_TRACE=$E2E_TMP/trace.txt

# the level below is the file's own: the shared sink may have been turned down by an earlier script
pactl set-sink-volume "${TAVIX_TEST_SINK:-tavix_null}" 100% || fail "pactl"
record_start "$E2E_TMP/rec.raw"
"$dir/tavix" "$E2E_TMP/Tone Four-Forty.wav" >"$E2E_TMP/out.log" 2>&1 &
pid=$!; E2E_PIDS+=($pid)
wait_for 10 grep -q "^Play " "$TAVIX_TEST_TRACE" || fail "no Play in the trace: $(cat "$TAVIX_TEST_TRACE" 2>/dev/null)"
wait_for 5 xdotool search --name "^Tone Four-Forty\$" || fail "window title is not the entry's title"
# the stream is in the 16-bit sink's own format, so the server mixes it without converting
sink_format=$(pactl list sinks short | awk -v s="${TAVIX_TEST_SINK:-tavix_null}" '$2 == s { print $4 }')
has_stream() { [ -n "$(stream_format $pid)" ]; }
wait_for 10 has_stream
format=$(stream_format $pid)
[ "$sink_format" != s16le ] || [ "$format" = "s16le 2ch 44100Hz" ] || fail "the stream is '$format' on the $sink_format sink"
sleep 3
record_stop
f=$(dominant_freq "$E2E_TMP/rec.raw" 0.3 1)
check_freq "$f" 440 || fail "recorded $f Hz, wanted 440"
# -6 dB sine: RMS 0.5012 / sqrt(2) of full scale
level=$(rms_from_onset "$E2E_TMP/rec.raw" 2)
within "$level" 11300 11900 || fail "recorded RMS $level, wanted about 11614"
pass "440 Hz heard at its level, in the sink's format ($format), title shown"
# a temporary list ends the program after its one entry
wait_for 8 bash -c "! kill -0 $pid 2>/dev/null" || fail "the player did not end after the temporary list"
pass "temporary list ended"

# a 16-bit file on the 16-bit sink at full volume comes out bit for bit: the recording holds every
# sample of the file unchanged (but for its first moment: the sink's monitor misses the start of any
# new stream, as the server rewinds the sink to mix it in)
if [ "$sink_format" = s16le ]; then
  sox -R -n -r 44100 -c 2 -b 16 "$E2E_TMP/Noise.wav" synth 3 whitenoise gain -3 || fail "sox"
  : >"$TAVIX_TEST_TRACE"
  record_play "$E2E_TMP/exact.raw" "$dir" "$E2E_TMP/Noise.wav"
  python3 - "$E2E_TMP/Noise.wav" "$E2E_TMP/exact.raw" <<'PY' || fail "the 16-bit file did not come out bit for bit"
import struct, sys
wav, rec = open(sys.argv[1], 'rb').read(), open(sys.argv[2], 'rb').read()
data = wav[wav.index(b'data') + 8:]
second, skip = 44100 * 4, 4410 * 4
# where the file's second second starts in the recording, frame-aligned
at = rec.find(data[second:second + 256])
while at >= 0 and at % 4:
    at = rec.find(data[second:second + 256], at + 1)
if at < second:
    print('no stretch of the file is in the recording unchanged')
    sys.exit(1)
got = rec[at - second + skip:at - second + len(data)]
n = len(got) // 2
a, b = struct.unpack('<%dh' % n, data[skip:skip + n * 2]), struct.unpack('<%dh' % n, got[:n * 2])
wrong = [i for i in range(n) if a[i] != b[i]]
print('%d of %d samples compared, %d differ' % (n, (len(data) - skip) // 2, len(wrong)),
      [(i, a[i], b[i]) for i in wrong[:3]])
sys.exit(0 if not wrong and n * 2 >= len(data) - skip - second // 2 else 1)
PY
  pass "a 16-bit file plays bit for bit on the 16-bit sink"
fi

: >"$TAVIX_TEST_TRACE"
# a damaged file (a missing one is no file and is ignored at start)
yes 'this is no audio' | head -200 >"$E2E_TMP/Gone Song.mp3"
"$dir/tavix" "$E2E_TMP/Gone Song.mp3" >"$E2E_TMP/out2.log" 2>&1 &
pid=$!; E2E_PIDS+=($pid)
wait_for 10 grep -q "^Message Gone Song: Invalid stream .\$" "$TAVIX_TEST_TRACE" || fail "no open error: $(cat "$TAVIX_TEST_TRACE")"
wait_for 5 xdotool search --name "^Gone Song\$" || fail "no message box captioned with the entry's title"
xdotool windowactivate --sync "$(xdotool search --name '^Gone Song$' | tail -1)" key Return 2>/dev/null
wait_for 8 bash -c "! kill -0 $pid 2>/dev/null" || fail "the player did not end after the failed temporary entry"
pass "damaged file reported"
