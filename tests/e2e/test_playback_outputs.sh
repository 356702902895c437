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
record_play "$E2E_TMP/alsa.raw" "$dir" "$E2E_TMP/Tone.wav" 8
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
ports_connected() { jack_lsp -c 2>/dev/null | grep -A1 -i "tavix" | grep -q "system:playback"; }
wait_for 5 ports_connected || fail "JACK: the player's ports are not connected: $(jack_lsp -c)"
wait_for 8 grep -q "^End" "$TAVIX_TEST_TRACE" || fail "JACK: the track never ended: $(cat "$TAVIX_TEST_TRACE")"
ms=$(( ($(date +%s%N) - start) / 1000000 ))
grep -q "^Message" "$TAVIX_TEST_TRACE" && fail "JACK: $(grep ^Message "$TAVIX_TEST_TRACE")"
[ "$ms" -ge 2800 ] || fail "JACK: a 3-second track ended after $ms ms"
pass "JACK output runs the track on its clock ($ms ms)"
wait_for 10 bash -c "! kill -0 $pid 2>/dev/null" || fail "JACK: the player did not end with its temporary list"

# The stored choice, PulseAudio's default sink, at a start where neither PulseAudio nor JACK answers:
# one message names PulseAudio (what is missing), not the output that stood in, and the choice is
# still stored after a save; the next start with PulseAudio back plays on it.
dir=$(make_player_dir keep)
mkdir -p "$dir/playlists"
printf '#EXTM3U\r\n%s\r\n' "$E2E_TMP/Tone.wav" >"$dir/playlists/Keep.m3u8"
ini_with "$dir" "output=0" "device=1" "m3u=Keep.m3u8" "last_song=0"
: >"$TAVIX_TEST_TRACE"
PULSE_SERVER=unix:/nonexistent/pulse JACK_DEFAULT_SERVER=tavix-none-$$ "$dir/tavix" >"$E2E_TMP/keep.log" 2>&1 &
pid=$!; E2E_PIDS+=($pid)
wait_for 10 grep -q "^Started" "$TAVIX_TEST_TRACE" || fail "kept: the player did not start"
wait_for 10 bash -c "grep -q '^Message\|^Play ' '$TAVIX_TEST_TRACE'" || fail "kept: neither played nor said why: $(cat "$TAVIX_TEST_TRACE")"
if grep -q "^Message" "$TAVIX_TEST_TRACE"; then
  grep -q "^Message Infomation: Error initializing PulseAudio !\$" "$TAVIX_TEST_TRACE" \
    || fail "kept: the message does not name PulseAudio: $(grep ^Message "$TAVIX_TEST_TRACE")"
  # the box is the dialog window of that name (the main window may carry the same title meanwhile)
  box() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$pid" --name '^Infomation$' 2>/dev/null); do
      xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q DIALOG && { echo "$w"; return 0; }
    done
    return 1
  }
  wait_for 10 box || fail "kept: no message box"
  xdotool windowactivate --sync "$(box)" key Return
  no_box() { ! box; }
  wait_for 10 no_box || fail "kept: the box stayed"
fi
# over the session bus: Random on (a change the close saves), then Quit
mpris() { gdbus call --session -d org.mpris.MediaPlayer2.tavix -o /org/mpris/MediaPlayer2 "$@"; }
mpris -m org.freedesktop.DBus.Properties.Set org.mpris.MediaPlayer2.Player Shuffle '<true>' >/dev/null \
  || fail "kept: no media-player interface"
shuffled() { mpris -m org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player Shuffle | grep -q true; }
wait_for 10 shuffled || fail "kept: Random did not turn on"
mpris -m org.mpris.MediaPlayer2.Quit >/dev/null
wait_for 10 bash -c "! kill -0 $pid 2>/dev/null" || fail "kept: the player did not close"
[ "$(grep -c '^Message' "$TAVIX_TEST_TRACE")" -le 1 ] || fail "kept: the message showed more than once: $(grep ^Message "$TAVIX_TEST_TRACE")"
ini_text "$dir/tavix.ini" | grep -qx "random=1" || fail "kept: the settings were not saved"
stored=$(ini_text "$dir/tavix.ini" | grep -E '^(output|device)=' | sort | tr '\n' ' ')
[ "$stored" = "device=1 output=0 " ] || fail "kept: the stored choice became \"$stored\""
pass "an output missing at start keeps its choice and is named once"

: >"$TAVIX_TEST_TRACE"
"$dir/tavix" >"$E2E_TMP/keep2.log" 2>&1 &
pid=$!; E2E_PIDS+=($pid)
wait_for 10 grep -q "^Play " "$TAVIX_TEST_TRACE" || fail "kept, then back: no play: $(cat "$TAVIX_TEST_TRACE")"
on_pulse() { pactl list sink-inputs 2>/dev/null | grep -q "application.process.id = \"$pid\""; }
wait_for 5 on_pulse || fail "kept, then back: the entry does not play on PulseAudio"
grep -q "^Message" "$TAVIX_TEST_TRACE" && fail "kept, then back: $(grep ^Message "$TAVIX_TEST_TRACE")"
kill "$pid" 2>/dev/null
pass "PulseAudio back: the kept choice plays on it"
