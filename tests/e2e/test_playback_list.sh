#!/bin/bash
# A list of three 3-second tones handed to the running player plays in order on the null sink;
# the title follows the playing entry; Space pauses (silence) and resumes where it stopped. Files
# this player cannot decode are reported as files that will not open, and nothing runs on through
# the lists or rewrites them; one the next list comes back to is not reported twice.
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
kill $pid; wait $pid 2>/dev/null

# FLAC of 32 bits a sample reads but decodes to nothing here: auto play reports each entry of the
# list once as a file that will not open and then stays stopped; nothing plays, nothing runs on
# (with auto switch) to the other list, and both list files keep their bytes.
: >"$TAVIX_TEST_TRACE"
dir=$(make_player_dir list-undecodable)
mkdir -p "$dir/playlists"
for n in 1 2 3; do
  sox -n -r 44100 -c 2 -b 32 -e signed-integer "$E2E_TMP/wide$n.wav" synth 2 sine 440 gain -6 2>/dev/null || fail "sox"
  flac -s -f -o "$E2E_TMP/Wide $n.flac" "$E2E_TMP/wide$n.wav" || fail "flac"
done
printf '\xef\xbb\xbf#EXTM3U Sort\r\n%s\r\n%s\r\n' "$E2E_TMP/Wide 1.flac" "$E2E_TMP/Wide 2.flac" >"$dir/playlists/A.m3u8"
printf '\xef\xbb\xbf#EXTM3U Sort\r\n%s\r\n' "$E2E_TMP/Wide 3.flac" >"$dir/playlists/B.m3u8"
ini_with "$dir" m3u=A.m3u8 pl_loop=1 repeat=1 auto_play=1
sums=$(cd "$dir/playlists" && md5sum ./*.m3u8)
"$dir/tavix" >"$E2E_TMP/wide.log" 2>&1 &
pid=$!; E2E_PIDS+=($pid)
for n in 1 2; do
  wait_for 15 grep -q "^Message Wide $n: Invalid stream" "$TAVIX_TEST_TRACE" \
    || fail "no message for undecodable entry $n: $(grep -v '^Hint' "$TAVIX_TEST_TRACE" | head -20)"
  box=$(timeout 10 xdotool search --sync --onlyvisible --name "^Wide $n\$" | head -1)
  xdotool windowactivate --sync "$box" key Return
  wait_for 5 bash -c "! xdotool search --onlyvisible --name '^Wide $n\$'" || fail "message $n stayed"
done
# a message still to come would be traced before the close is handled
kill -TERM $pid
wait_for 10 bash -c "! kill -0 $pid 2>/dev/null" || fail "the player did not close"
! grep -q '^Play ' "$TAVIX_TEST_TRACE" || fail "an undecodable file was played: $(grep -c '^Play ' "$TAVIX_TEST_TRACE") entries"
[ "$(grep -c '^Message ' "$TAVIX_TEST_TRACE")" -eq 2 ] || fail "messages: $(grep '^Message ' "$TAVIX_TEST_TRACE")"
[ "$(cd "$dir/playlists" && md5sum ./*.m3u8)" = "$sums" ] || fail "a list file was rewritten: $(cd "$dir/playlists" && md5sum ./*.m3u8)"
pass "undecodable files are reported once each, nothing runs on and no list is rewritten"

# An unplayable file at the end of one list that is all of the next (auto switch and repeat): the
# list plays its good entry, reports the file once, and the switch to the next list comes back to
# the same file with no second box before the player stops.
: >"$TAVIX_TEST_TRACE"
dir=$(make_player_dir list-same-bad)
mkdir -p "$dir/playlists"
printf 'these bytes are no sound\n%.0s' $(seq 200) >"$E2E_TMP/Zbad.mp3"
printf '#EXTM3U\r\n%s\r\n%s\r\n' "$E2E_TMP/Tone 1.wav" "$E2E_TMP/Zbad.mp3" >"$dir/playlists/A.m3u8"
printf '#EXTM3U\r\n%s\r\n' "$E2E_TMP/Zbad.mp3" >"$dir/playlists/B.m3u8"
ini_with "$dir" m3u=A.m3u8 pl_loop=1 repeat=1 auto_play=1
"$dir/tavix" >"$E2E_TMP/same-bad.log" 2>&1 &
pid=$!; E2E_PIDS+=($pid)
wait_for 10 grep -qxF "Play $E2E_TMP/Tone 1.wav" "$TAVIX_TEST_TRACE" || fail "the good entry did not play: $(cat "$TAVIX_TEST_TRACE")"
wait_for 15 grep -q "^Message Zbad: " "$TAVIX_TEST_TRACE" || fail "no box for the unplayable file: $(grep -v '^Hint' "$TAVIX_TEST_TRACE")"
box=$(timeout 10 xdotool search --sync --onlyvisible --name '^Zbad$' | head -1)
xdotool windowactivate --sync "$box" key Return
wait_for 15 grep -qxF "Reported already $E2E_TMP/Zbad.mp3" "$TAVIX_TEST_TRACE" ||
  fail "the next list's try of the same file: $(grep -E '^(Message|Play|Reported)' "$TAVIX_TEST_TRACE")"
[ "$(grep -c '^Message ' "$TAVIX_TEST_TRACE")" -eq 1 ] || fail "boxes: $(grep '^Message ' "$TAVIX_TEST_TRACE")"
pass "the same unplayable file met again at the next list's switch gives one box"
kill $pid; wait $pid 2>/dev/null

# Once a track has played the round of tries starts again: with repeat, the unplayable file after a
# good one and a missing one is reported at each pass through the list.
: >"$TAVIX_TEST_TRACE"
dir=$(make_player_dir list-bad-each-pass)
mkdir -p "$dir/playlists"
printf '#EXTM3U\r\n%s\r\n%s\r\n%s\r\n' "$E2E_TMP/Tone 1.wav" "$E2E_TMP/Vanished.wav" "$E2E_TMP/Zbad.mp3" >"$dir/playlists/A.m3u8"
ini_with "$dir" m3u=A.m3u8 repeat=1 auto_play=1
"$dir/tavix" >"$E2E_TMP/each-pass.log" 2>&1 &
pid=$!; E2E_PIDS+=($pid)
for pass_no in 1 2; do
  wait_for 15 eval '[ "$(grep -c "^Message Zbad: " "$TAVIX_TEST_TRACE")" -ge $pass_no ]' ||
    fail "pass $pass_no: no box for the unplayable file: $(grep -E '^(Message|Play|Missing|Reported)' "$TAVIX_TEST_TRACE")"
  box=$(timeout 10 xdotool search --sync --onlyvisible --name '^Zbad$' | head -1)
  xdotool windowactivate --sync "$box" key Return
done
[ "$(grep -c "^Play $E2E_TMP/Tone 1.wav" "$TAVIX_TEST_TRACE")" -ge 2 ] || fail "the good entry did not play at each pass"
pass "after a track has played, the unplayable file past a missing one is reported again"
kill $pid; wait $pid 2>/dev/null
