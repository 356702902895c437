#!/bin/bash
# The player on the PulseAudio null sink with no JACK server: while one file plays the server plays
# one stream of the player's (the mixer's stream waits corked beside it: it keeps the server's latency
# low, so the next track is heard at once), and the probe for JACK at start prints nothing.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/playback_lib.sh"

export TAVIX_TEST_TRACE=$E2E_TMP/trace.txt
export JACK_DEFAULT_SERVER=tavix-none-$$  # no server of this name runs
sox -n -r 44100 -c 2 "$E2E_TMP/Tone.wav" synth 4 sine 440 gain -6 || fail "sox"
dir=$(make_player_dir streams)
# a file opened while new files do not join lists plays in a temporary list, which ends the program
printf '[main]\r\nadd_to_list=0\r\n' >"$dir/tavix.ini"
"$dir/tavix" "$E2E_TMP/Tone.wav" >"$E2E_TMP/out.log" 2>"$E2E_TMP/err.log" &
pid=$!; E2E_PIDS+=($pid)
wait_for 10 grep -q "^Play " "$TAVIX_TEST_TRACE" || fail "no play: $(cat "$TAVIX_TEST_TRACE")"
sleep 1
playing=$(pactl list sink-inputs | awk -v pid="\"$pid\"" '
  /^Sink Input #/ { if (ours && !corked) n++; ours = 0; corked = 0 }
  /Corked: yes/ { corked = 1 }
  $1 == "application.process.id" && $3 == pid { ours = 1 }
  END { if (ours && !corked) n++; print n + 0 }')
[ "$playing" -eq 1 ] || fail "$playing playing streams of the player while one file plays: $(pactl list sink-inputs)"
pass "one playing stream while one file plays"
wait_for 8 bash -c "! kill -0 $pid 2>/dev/null" || fail "the player did not end after its one entry"
if grep -qi "jack" "$E2E_TMP/err.log" "$E2E_TMP/out.log"; then
  fail "the JACK probe printed: $(grep -hi jack "$E2E_TMP/err.log" "$E2E_TMP/out.log")"
fi
pass "no JACK lines on the terminal"
