#!/bin/bash
# The global keys a new settings file starts with reach the player on an X server run by openbox
# (which holds Ctrl+Alt+arrows for its workspaces): next, previous, forward, rewind, both volume
# keys, play/pause and stop each act on the playing list. Then Ctrl+Shift+Del asks before deleting
# the selected file for good, and Return on that box keeps the file. Last, with no tray and global
# keys off, W hides the window and the very first Ctrl+Alt+W brings it back.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/playback_lib.sh"
command -v playerctl >/dev/null || fail "playerctl is not installed"

export TAVIX_TEST_TRACE=$E2E_TMP/trace.txt
tone_list 30 440 660
title_is() { xdotool search --name "^$1\$" >/dev/null 2>&1; }
traced() { grep -q "$1" "$TAVIX_TEST_TRACE"; }
# chord KEYS EXPECTED: the chord pressed on the X server, then the trace line it should bring
chord() {
  : >"$TAVIX_TEST_TRACE"
  xdotool key --clearmodifiers "$1"
  wait_for 5 traced "$2" || fail "$1 did nothing (wanted '$2'): $(cat "$TAVIX_TEST_TRACE")"
}

dir=$(make_player_dir hot-keys)
# global keys on, every chord left to the new file's defaults
ini_with "$dir" hk_global=1 local_volume=1
: >"$TAVIX_TEST_TRACE"
start_idle_player "$dir"
pid=$PLAYER_PID
"$dir/tavix" "$E2E_TMP/tones.m3u8" || fail "hand-over failed"
wait_for 10 title_is "Tone 1" || fail "the list did not play: $(cat "$TAVIX_TEST_TRACE")"
sleep 1.2  # the progress thumb shows once a second, and forward needs it

chord ctrl+alt+period "^Play $music/Tone 2.wav"
chord ctrl+alt+comma "^Play $music/Tone 1.wav"
sleep 1.2
chord ctrl+alt+bracketright "^Seek [0-9]"
chord ctrl+alt+bracketleft "^Seek [0-9]"
chord ctrl+alt+Next "^Volume channel 0\.9"
chord ctrl+alt+Prior "^Volume channel 1$"
chord ctrl+alt+p "^Pause"
chord ctrl+alt+p "^Resume"
xdotool key --clearmodifiers ctrl+alt+q
wait_for 5 bash -c '[ "$(playerctl -p tavix status 2>/dev/null)" = Stopped ]' || fail "Ctrl+Alt+Q did not stop: $(playerctl -p tavix status)"
pass "the default chords of next, previous, forward, rewind, volume, play/pause and stop reach the player"

# delete for good asks, and Return answers No
chord ctrl+alt+p "^Play "
: >"$TAVIX_TEST_TRACE"
xdotool key --clearmodifiers ctrl+shift+Delete
wait_for 5 traced "^Box " || fail "Ctrl+Shift+Del asked nothing: $(cat "$TAVIX_TEST_TRACE")"
title=$(grep -m1 "^Box " "$TAVIX_TEST_TRACE" | cut -c5-)
box=$(xdotool search --sync --onlyvisible --name "^$title\$" | tail -1)
xdotool windowactivate --sync "$box" key Return || fail "could not answer the box '$title'"
wait_for 5 bash -c "! xwininfo -id $box 2>/dev/null | grep -q IsViewable" || fail "Return did not close the box"
for f in "$music/Tone 1.wav" "$music/Tone 2.wav"; do
  [ -f "$f" ] || fail "Return on the question deleted $f for good"
done
pass "Return on the delete-for-good question keeps the file"
kill "$pid"; wait "$pid" 2>/dev/null

# no tray and global keys off (a new settings file): W hides the window and switches the global
# keys on, so the one key that brings it back must answer at its first press
dir=$(make_player_dir hide)
start_player "$dir"
viewable() { xwininfo -id "$wid" 2>/dev/null | grep -q IsViewable; }
xdotool windowactivate --sync "$wid" key --clearmodifiers w
wait_for 5 bash -c "! xwininfo -id $wid | grep -q IsViewable" || fail "W did not hide the window"
xdotool key --clearmodifiers ctrl+alt+w
wait_for 5 viewable || fail "the first Ctrl+Alt+W after W did not bring the window back: $(cat "$TAVIX_TEST_TRACE")"
pass "with no tray, the first Ctrl+Alt+W after W shows the window again"
echo "all hot key checks passed"
