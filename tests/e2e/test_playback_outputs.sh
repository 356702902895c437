#!/bin/bash
# The stored output is opened at start and an entry plays through it: ALSA's "default" device (which
# the test machine routes to the PulseAudio null sink) is recorded; the JACK dummy server runs the
# track to its end on its own clock with the player's ports connected.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/playback_lib.sh"

export TAVIX_TEST_TRACE=$E2E_TMP/trace.txt
sox -n -r 44100 -c 2 "$E2E_TMP/Tone.wav" synth 3 sine 440 gain -6 || fail "sox"
store_output() {  # DIR TYPE DEVICE
  # add_to_list=0: the file plays in a temporary list, which ends the program
  printf '[main]\r\noutput=%s\r\ndevice=%s\r\nadd_to_list=0\r\n' "$2" "$3" | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$1/tavix.ini"
}

dir=$(make_player_dir alsa)
store_output "$dir" 2 0
: >"$TAVIX_TEST_TRACE"
record_start "$E2E_TMP/alsa.raw"
"$dir/tavix" "$E2E_TMP/Tone.wav" >"$E2E_TMP/alsa.log" 2>&1 &
pid=$!; E2E_PIDS+=($pid)
wait_for 10 grep -q "^Play " "$TAVIX_TEST_TRACE" || fail "ALSA: no play: $(cat "$TAVIX_TEST_TRACE")"
wait_for 8 bash -c "! kill -0 $pid 2>/dev/null" || fail "ALSA: the entry did not end"
record_stop
grep -q "^Message" "$TAVIX_TEST_TRACE" && fail "ALSA: $(grep ^Message "$TAVIX_TEST_TRACE")"
f=$(dominant_freq "$E2E_TMP/alsa.raw" 0.3 1)
check_freq "$f" 440 || fail "ALSA: recorded $f Hz, wanted 440"
pass "ALSA output plays (recorded $f Hz)"

if ! jack_lsp >/dev/null 2>&1; then fail "no JACK server"; fi
dir=$(make_player_dir jack)
store_output "$dir" 1 0
: >"$TAVIX_TEST_TRACE"
start=$(date +%s%N)
"$dir/tavix" "$E2E_TMP/Tone.wav" >"$E2E_TMP/jack.log" 2>&1 &
pid=$!; E2E_PIDS+=($pid)
wait_for 10 grep -q "^Play " "$TAVIX_TEST_TRACE" || fail "JACK: no play: $(cat "$TAVIX_TEST_TRACE")"
sleep 1
jack_lsp -c 2>/dev/null | grep -A1 -i "tavix" | grep -q "system:playback" || fail "JACK: the player's ports are not connected: $(jack_lsp -c)"
wait_for 8 grep -q "^End" "$TAVIX_TEST_TRACE" || fail "JACK: the track never ended: $(cat "$TAVIX_TEST_TRACE")"
ms=$(( ($(date +%s%N) - start) / 1000000 ))
grep -q "^Message" "$TAVIX_TEST_TRACE" && fail "JACK: $(grep ^Message "$TAVIX_TEST_TRACE")"
[ "$ms" -ge 2800 ] || fail "JACK: a 3-second track ended after $ms ms"
pass "JACK output runs the track on its clock ($ms ms)"
