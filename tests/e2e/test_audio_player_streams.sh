#!/bin/bash
# The player on the PulseAudio null sink with no JACK server: while a list plays, the server has one
# stream of the player's, the same one from track to track; stopped at the list's end, none (the
# freed track's stream waits only a moment for a next one). The probe for JACK prints nothing.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/playback_lib.sh"

export TAVIX_TEST_TRACE=$E2E_TMP/trace.txt
export JACK_DEFAULT_SERVER=tavix-none-$$  # no server of this name runs
sox -n -r 44100 -c 2 "$E2E_TMP/Tone 1.wav" synth 4 sine 440 gain -6 || fail "sox"
sox -n -r 44100 -c 2 "$E2E_TMP/Tone 2.wav" synth 4 sine 660 gain -6 || fail "sox"
printf '#EXTM3U\n%s\n%s\n' "$E2E_TMP/Tone 1.wav" "$E2E_TMP/Tone 2.wav" >"$E2E_TMP/two.m3u8"
dir=$(make_player_dir streams)
record_start "$E2E_TMP/rec.raw"
"$dir/tavix" "$E2E_TMP/two.m3u8" >"$E2E_TMP/out.log" 2>"$E2E_TMP/err.log" &
pid=$!; E2E_PIDS+=($pid)

# the sink inputs of the player, one line each: "index corked"
ours() {
  pactl list sink-inputs | awk -v pid="\"$pid\"" '
    /^Sink Input #/ { if (ours) print idx, corked; ours = 0; corked = "no"; idx = substr($3, 2) }
    /Corked:/ { corked = $2 }
    $1 == "application.process.id" && $3 == pid { ours = 1 }
    END { if (ours) print idx, corked }'
}
wait_for 10 grep -q "^Play .*Tone 1" "$TAVIX_TEST_TRACE" || fail "no play: $(cat "$TAVIX_TEST_TRACE")"
sleep 0.5
first=$(ours)
[ "$(echo "$first" | grep -c .)" -eq 1 ] && [ "${first#* }" = no ] \
  || fail "while one file plays the player has these streams: '$first' $(pactl list sink-inputs)"
pass "one stream, playing, while one file plays"
wait_for 8 grep -q "^Play .*Tone 2" "$TAVIX_TEST_TRACE" || fail "the second entry did not play: $(cat "$TAVIX_TEST_TRACE")"
sleep 0.5
second=$(ours)
[ "$second" = "$first" ] || fail "the second track plays on '$second', the first played on '$first'"
pass "the next track plays on the same stream ($second)"
two_ended() { [ "$(grep -c '^End ' "$TAVIX_TEST_TRACE")" -ge 2 ]; }
wait_for 8 two_ended || fail "the list did not end: $(cat "$TAVIX_TEST_TRACE")"
no_streams() { [ -z "$(ours)" ]; }
wait_for 4 no_streams || fail "stopped, the player still holds: $(ours)"
kill -0 $pid 2>/dev/null || fail "the player ended with its list"
pass "no stream while stopped"
record_stop
# the second track follows at once on the handed-over stream, not late
for k in 0 1; do
  f=$(dominant_freq "$E2E_TMP/rec.raw" $(echo "$k * 4 + 1" | bc) 2)
  want=$(echo "440 660" | cut -d' ' -f$((k + 1)))
  check_freq "$f" "$want" || fail "entry $((k + 1)): recorded $f Hz, wanted $want"
done
pass "both tracks heard in turn"
kill $pid; wait $pid 2>/dev/null
if grep -qi "jack" "$E2E_TMP/err.log" "$E2E_TMP/out.log"; then
  fail "the JACK probe printed: $(grep -hi jack "$E2E_TMP/err.log" "$E2E_TMP/out.log")"
fi
pass "no JACK lines on the terminal"
