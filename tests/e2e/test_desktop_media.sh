#!/bin/bash
# The desktop's media controls and the global keys, with Ctrl+Alt+N held by another client: Ctrl+Alt+R
# flips the shuffle playerctl reads; XF86AudioNext moves the sound to the next tone and XF86AudioPlay
# pauses, also with Num Lock on; playerctl reads the status, the length and the cover beside the file,
# and drives next and position; the launcher's progress comes each second and goes with the stop.
# With global keys off the media keys do nothing. The tones last longer than the whole script, so no
# tone ends by itself and moves the list on while a check waits for a key's move.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/playback_lib.sh"
command -v playerctl >/dev/null || fail "playerctl is not installed"

export TAVIX_TEST_TRACE=$E2E_TMP/trace.txt
# long enough that no tone ends by itself while the keys and calls act on a loaded machine
tone_list 30 440 660 880
convert -size 32x32 xc:red "$music/cover.jpg" || fail "convert"
pc() { playerctl -p tavix "$@" 2>/dev/null; }
title_is() { xdotool search --name "^$1\$" >/dev/null 2>&1; }

# another client holds Ctrl+Alt+N before the player starts
/usr/bin/python3 - >"$E2E_TMP/holder.log" 2>&1 <<'PY' &
from Xlib import X, XK, display
d = display.Display()
root = d.screen().root
code = d.keysym_to_keycode(XK.string_to_keysym("n"))
root.grab_key(code, X.ControlMask | X.Mod1Mask, True, X.GrabModeAsync, X.GrabModeAsync)
d.sync()
print("held", flush=True)
while True:
    d.next_event()
PY
E2E_PIDS+=($!)
wait_for 10 grep -q held "$E2E_TMP/holder.log" || fail "the other client could not hold Ctrl+Alt+N: $(cat "$E2E_TMP/holder.log")"

dir=$(make_player_dir media)
ini_with "$dir" hk_global=1 local_volume=0 show_cover=1 taskbar_progress=1
: >"$TAVIX_TEST_TRACE"
start_idle_player "$dir"
pid=$PLAYER_PID
"$dir/tavix" "$E2E_TMP/tones.m3u8" || fail "hand-over failed"
wait_for 10 title_is "Tone 1" || fail "the first tone did not play"
wait_for 10 bash -c '[ "$(playerctl -p tavix status 2>/dev/null)" = Playing ]' || fail "playerctl status: $(pc status)"
length=$(pc metadata mpris:length)
[ -n "$length" ] && [ "$length" -ge 29900000 ] && [ "$length" -le 30100000 ] || fail "mpris:length is '$length', not 30 s"
art=$(pc metadata mpris:artUrl)
case "$art" in file://*) ;; *) fail "mpris:artUrl is '$art', not a file URI" ;; esac
artfile=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.unquote(urllib.parse.urlparse(sys.argv[1]).path))' "$art")
identify "$artfile" >/dev/null 2>&1 || fail "the art URL $art names no picture"
pass "playerctl reads status, length and cover"

# Ctrl+Alt+R: the shuffle the bus reports flips
before=$(pc shuffle)
xdotool key --clearmodifiers ctrl+alt+r
wait_for 10 bash -c "[ \"\$(playerctl -p tavix shuffle 2>/dev/null)\" != '$before' ]" || fail "Ctrl+Alt+R left shuffle at $before (the held Ctrl+Alt+N must not stop the other keys)"
xdotool key --clearmodifiers ctrl+alt+r
wait_for 10 bash -c "[ \"\$(playerctl -p tavix shuffle 2>/dev/null)\" = '$before' ]" || fail "a second Ctrl+Alt+R did not flip shuffle back"
pass "Ctrl+Alt+R flips shuffle while another client holds Ctrl+Alt+N"

# media keys: next is heard, play pauses; with Num Lock on as well
xdotool key XF86AudioNext
wait_for 10 title_is "Tone 2" || fail "XF86AudioNext did not move to the next tone: $(cat "$TAVIX_TEST_TRACE")"
sleep 0.5
record_start "$E2E_TMP/next.raw"; sleep 1.2; record_stop
f=$(dominant_freq "$E2E_TMP/next.raw" 0 1)
check_freq "$f" 660 || fail "after XF86AudioNext the sink played $f Hz, not 660"
xdotool key Num_Lock
xdotool key XF86AudioPlay
wait_for 10 grep -q "^Pause" "$TAVIX_TEST_TRACE" || fail "XF86AudioPlay with Num Lock on did not pause"
sleep 0.3
record_start "$E2E_TMP/pause.raw"; sleep 0.8; record_stop
[ "$(rms "$E2E_TMP/pause.raw" 0.2 0.5)" -lt 100 ] || fail "the sink still sounds after XF86AudioPlay"
xdotool key XF86AudioPlay
wait_for 10 grep -q "^Resume" "$TAVIX_TEST_TRACE" || fail "XF86AudioPlay did not resume"
xdotool key Num_Lock
pass "media keys move on and pause, with Num Lock on too"

# playerctl drives the player; the launcher's progress each second, gone after the stop
pc next
wait_for 10 title_is "Tone 3" || fail "playerctl next did not move on"
pc position 2
wait_for 10 grep -q "^Seek 20$" "$TAVIX_TEST_TRACE" || fail "playerctl position 2 did not seek to 2 s: $(grep Seek "$TAVIX_TEST_TRACE")"
pc previous
wait_for 10 title_is "Tone 2" || fail "playerctl previous did not go back"
dbus-monitor "type='signal',interface='com.canonical.Unity.LauncherEntry',member='Update'" >"$E2E_TMP/launcher.log" 2>&1 &
mon=$!; E2E_PIDS+=($mon)
sleep 2.6
pc stop
sleep 0.8
kill "$mon" 2>/dev/null
updates=$(grep -c 'member=Update' "$E2E_TMP/launcher.log")
[ "$updates" -ge 2 ] || fail "the launcher's progress came $updates times in 2.6 s"
last=$(awk '/member=Update/{blk=""} {blk=blk"\n"$0} END{print blk}' "$E2E_TMP/launcher.log")
echo "$last" | grep -A1 '"progress-visible"' | grep -q 'boolean false' || fail "the last progress update does not hide it: $last"
pass "the launcher's progress each second, hidden after the stop"
kill "$pid"; wait "$pid" 2>/dev/null

# global keys off: the media keys belong to no one
dir=$(make_player_dir media-off)
ini_with "$dir" hk_global=0 local_volume=0
: >"$TAVIX_TEST_TRACE"
start_idle_player "$dir"
pid=$PLAYER_PID
"$dir/tavix" "$E2E_TMP/tones.m3u8" || fail "hand-over failed"
wait_for 10 title_is "Tone 1" || fail "the first tone did not play"
xdotool key XF86AudioNext
sleep 1
title_is "Tone 1" || fail "with global keys off XF86AudioNext still moved on"
kill "$pid"; wait "$pid" 2>/dev/null
pass "global keys off: the media keys do nothing"
echo "all media checks passed"
