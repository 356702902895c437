#!/bin/bash
# A list of three 3-second tones handed to the running player plays in order on the null sink;
# the title follows the playing entry; Space pauses (silence) and resumes where it stopped.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/playback_lib.sh"

dir=$(make_player_dir list)
export TAVIX_TEST_TRACE=$E2E_TMP/trace.txt
i=0
for f in 440 660 880; do
  i=$((i + 1))
  sox -n -r 44100 -c 2 "$E2E_TMP/Tone $i.wav" synth 3 sine $f gain -6 || fail "sox"
done
printf '#EXTM3U\n%s\n%s\n%s\n' "$E2E_TMP/Tone 1.wav" "$E2E_TMP/Tone 2.wav" "$E2E_TMP/Tone 3.wav" >"$E2E_TMP/three.m3u8"

start_idle_player "$dir"
pid=$PLAYER_PID

record_start "$E2E_TMP/rec.raw"
"$dir/tavix" "$E2E_TMP/three.m3u8" || fail "hand-over failed"
wait_for 10 xdotool search --name "^Tone 1\$" || fail "title is not the first entry's"
wait_for 12 xdotool search --name "^Tone 3\$" || fail "the third entry never played: $(cat "$TAVIX_TEST_TRACE")"
sleep 3.5
record_stop
plays=$(grep -c "^Play " "$TAVIX_TEST_TRACE")
[ "$plays" -eq 3 ] || fail "expected three entries played, trace: $(cat "$TAVIX_TEST_TRACE")"
for k in 0 1 2; do
  f=$(dominant_freq "$E2E_TMP/rec.raw" $(echo "$k * 3 + 1" | bc) 1)
  want=$(echo "440 660 880" | cut -d' ' -f$((k + 1)))
  check_freq "$f" "$want" || fail "entry $((k + 1)): recorded $f Hz, wanted $want"
done
pass "three entries in order"
# the handed-over list is now one of the player's own: at its end the player stops and stays
three_ended() { [ "$(grep -c '^End ' "$TAVIX_TEST_TRACE")" -ge 3 ]; }
wait_for 8 three_ended || fail "the list did not end: $(cat "$TAVIX_TEST_TRACE")"
sleep 0.5
kill -0 $pid 2>/dev/null || fail "the player ended with the list"
[ "$(grep -c '^Play ' "$TAVIX_TEST_TRACE")" -eq 3 ] || fail "the list went on after its end"
kill $pid; wait $pid 2>/dev/null

# random order: each entry once in the round (a fresh player: the first one has the list as its
# current one, which auto play would start)
: >"$TAVIX_TEST_TRACE"
dir=$(make_player_dir list-random)
start_idle_player "$dir"
pid=$PLAYER_PID
sleep 0.3
xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^Tavix$' | head -1)" key r
"$dir/tavix" "$E2E_TMP/three.m3u8" || fail "hand-over failed"
three_played() { [ "$(grep -c '^Play ' "$TAVIX_TEST_TRACE")" -ge 3 ]; }
wait_for 15 three_played || fail "the random round did not play three entries"
wait_for 5 three_ended || fail "the random round did not stop at its end"
kill $pid; wait $pid 2>/dev/null
order=$(sed -n 's/^Play .*Tone \([0-9]\)\.wav$/\1/p' "$TAVIX_TEST_TRACE" | tr -d '\n')
[ "$(echo "$order" | grep -o . | sort | tr -d '\n')" = 123 ] || fail "random round played '$order', not each entry once"
pass "random round played each entry once ($order)"

# pause and resume
: >"$TAVIX_TEST_TRACE"
"$dir/tavix" "$E2E_TMP/Tone 1.wav" >"$E2E_TMP/out2.log" 2>&1 &
pid=$!; E2E_PIDS+=($pid)
wait_for 10 grep -q "^Play " "$TAVIX_TEST_TRACE" || fail "no play"
win=$(xdotool search --name "^Tone 1\$" | head -1)
[ -n "$win" ] || fail "no window titled Tone 1"
sleep 0.7
record_start "$E2E_TMP/pause.raw"
xdotool windowactivate --sync "$win" key space
wait_for 3 grep -q "^Pause" "$TAVIX_TEST_TRACE" || fail "Space did not pause"
sleep 1
xdotool key space
wait_for 3 grep -q "^Resume" "$TAVIX_TEST_TRACE" || fail "Space did not resume"
sleep 1
record_stop
python3 - "$E2E_TMP/pause.raw" <<'PY' || fail "pause did not record silence followed by the tone"
import re, sys, struct
d = open(sys.argv[1], 'rb').read(); n = len(d) // 4
left = struct.unpack('<%dh' % (n * 2), d[:n * 4])[0::2]
blocks = [max(abs(v) for v in left[i:i + 2205]) for i in range(0, len(left) - 2205, 2205)]  # 50 ms
s = ''.join('1' if b > 1000 else '0' for b in blocks)
# sound, at least 0.6 s of silence, then sound again
sys.exit(0 if re.search(r'1+0{12,}1+', s) else 1)
PY
pass "pause is silent and resume continues"
