#!/usr/bin/env bash
# Window switches under a real window manager: a stored "pin to desktop" asks for
# _NET_WM_STATE_BELOW, which click-through on and off leaves alone; T puts the window on top instead and T again neither; with Z (click-through)
# a click on the window reaches the window beneath it while the window stays on top and keeps its
# keys, so Z again gives the clicks back; click-through stored passes the clicks from the next
# start on, and Z, saved with the settings, still gives them back; the player keeps exactly one
# window.
source "$(dirname "$0")/lib.sh"
start_compositor

dir=$(make_player_dir through)
export TAVIX_TEST_TRACE=$E2E_TMP/trace
start() { start_player "$dir"; }
close() {
  xdotool windowactivate --sync "$wid" key --clearmodifiers alt+F4 2>/dev/null || true
  wait_for 10 bash -c "! kill -0 $player 2>/dev/null" || fail "the player did not close"
}
state() { xprop -id "$wid" _NET_WM_STATE; }
has() { state | grep -q "$1"; }
lacks() { ! state | grep -q "$1"; }
key() { xdotool windowactivate --sync "$wid" key --clearmodifiers "$1"; }

# xev_beneath: an X client of its own just under and around the player's window, logging its clicks
xev_beneath() {
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  stdbuf -oL xev -geometry "$((WIDTH + 40))x$((HEIGHT + 40))" -event button >"$E2E_TMP/xev.log" 2>&1 &
  xevpid=$!
  E2E_PIDS+=($xevpid)
  wait_for 5 bash -c "xdotool search --onlyvisible --name '^Event Tester$'" || fail "no xev window"
  xevwid=$(xdotool search --onlyvisible --name '^Event Tester$' | head -1)
  # the window manager places new windows where it likes: put it under the player
  xdotool windowmove --sync "$xevwid" $((X - 20)) $((Y - 20))
  cx=$((X + WIDTH / 2)); cy=$((Y + HEIGHT / 2))
}
presses() { grep -c ButtonPress "$E2E_TMP/xev.log"; }
presses_at_least() { [ "$(presses)" -ge "$1" ]; }
# click_window / click_beside: a click on the middle of the player's window, or on the strip of
# xev's window right of it. A click beside comes after the one before it, so once it is seen the
# one on the window would have been too.
click_window() { mouse_to "$cx" "$cy" && xdotool click 1; }
click_beside() { mouse_to $((X + WIDTH + 10)) "$cy" && xdotool click 1; }

# 1. click-through: a click on the window goes to the window below (no click action: a click on
# an empty player would otherwise open the add page over it)
printf '[main]\r\nclick_function=-1\r\n' | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$dir/tavix.ini"
start
xev_beneath
key t   # on top, above the xev window
wait_for 5 has _NET_WM_STATE_ABOVE || fail "not on top: $(state)"
click_window
click_beside
wait_for 3 presses_at_least 1 || fail "the click beside the window never came"
[ "$(presses)" -eq 1 ] || fail "the window let a click through before Z"
: >"$TAVIX_TEST_TRACE"
key z
wait_for 5 grep -qx 'ClickThrough on' "$TAVIX_TEST_TRACE" || fail "Z did not turn click-through on"
click_window
under=$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')
wait_for 3 presses_at_least 2 \
  || fail "with Z a click did not reach the window beneath (pointer over window $under, xev's is $xevwid)"
[ "$(player_windows | wc -l)" -eq 1 ] || fail "the player shows $(player_windows | wc -l) windows, not one"
pass "with Z a click reaches the window beneath and the player keeps one window"
has _NET_WM_STATE_ABOVE || fail "click-through took the window off the top: $(state)"
pass "click-through keeps the window on top"
# The click went to xev's window, and with it the focus: the player is given the keys back as a
# user would (the window manager's activation), and Z again makes a click on it stay with it.
timeout 10 xdotool windowactivate --sync "$wid" key --clearmodifiers z || fail "a click-through window takes no keys"
click_window
click_beside
wait_for 3 presses_at_least 3 || fail "the click beside the window never came"
[ "$(presses)" -eq 3 ] || fail "after Z again a click on the window still went through ($(presses) presses beneath)"
pass "the keys still reach a click-through window: Z again takes the clicks back"
kill "$xevpid" 2>/dev/null
key z   # on again, to be stored
close
ini_text "$dir/tavix.ini" | grep -q '^transparent=1' || fail "click-through was not stored: $(ini_text "$dir/tavix.ini" | grep transparent)"

# the stored click-through at the next start: a click on the window reaches the window beneath,
# and Z, the key a new settings file gave it and the save kept, gives the clicks back for good
start
wait_for 5 has _NET_WM_STATE_ABOVE || fail "stay on top was not restored: $(state)"
xev_beneath
click_window
wait_for 3 presses_at_least 1 \
  || fail "after a start with click-through stored a click on the window stayed with it"
pass "click-through stored lets the clicks through from the next start on"
: >"$TAVIX_TEST_TRACE"
timeout 10 xdotool windowactivate --sync "$wid" key --clearmodifiers z || fail "the started window takes no keys"
wait_for 5 grep -qx 'ClickThrough off' "$TAVIX_TEST_TRACE" || fail "Z after a save and a start did not turn click-through off"
click_window
click_beside
wait_for 3 presses_at_least 2 || fail "the click beside the window never came"
[ "$(presses)" -eq 2 ] || fail "after Z a click on the window still went through ($(presses) presses beneath)"
kill "$xevpid" 2>/dev/null
close
ini_text "$dir/tavix.ini" | grep -q '^transparent=0' \
  || fail "Z after a start with click-through stored left it on: $(ini_text "$dir/tavix.ini" | grep transparent)"
pass "Z, kept by the save, turns a stored click-through off"

# 2. pin stored, then T twice (a player folder of its own)
dir=$(make_player_dir pin)
start
close
ini_text "$dir/tavix.ini" | sed 's/^pin2desktop=.*/pin2desktop=1/; s/^on_top=.*/on_top=0/' | sed 's/$/\r/' \
  | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$E2E_TMP/ini" && mv "$E2E_TMP/ini" "$dir/tavix.ini"
ini_text "$dir/tavix.ini" | grep -q '^pin2desktop=1' || fail "could not store pin2desktop"
start
wait_for 5 has _NET_WM_STATE_BELOW || fail "a stored pin shows no _NET_WM_STATE_BELOW: $(state)"
has _NET_WM_STATE_SKIP_TASKBAR || fail "a pinned window stays in the task bar: $(state)"
pass "a stored pin is applied after the first activation"
# click-through leaves the window-manager states alone: the pin stays through Z and Z again, every
# change of the window's states watched from before Z until two seconds after Z again
xprop -id "$wid" -spy _NET_WM_STATE >"$E2E_TMP/states" 2>&1 &
E2E_PIDS+=($!); spy=$!
wait_for 5 test -s "$E2E_TMP/states" || fail "xprop does not watch the window's states"
switches() { grep -c '^ClickThrough ' "$TAVIX_TEST_TRACE"; }
: >"$TAVIX_TEST_TRACE"
key z
wait_for 5 eval '[ "$(switches)" -ge 1 ]' || fail "Z did not turn click-through on"
key z
wait_for 5 eval '[ "$(switches)" -ge 2 ]' || fail "Z again did not turn click-through off"
unpinned() { grep -v _NET_WM_STATE_BELOW "$E2E_TMP/states" | grep -q .; }
! wait_for 2 unpinned || fail "Z or Z again took the pin off: $(cat "$E2E_TMP/states")"
kill "$spy"
pass "click-through on and off keeps the window pinned"
key t
wait_for 5 has _NET_WM_STATE_ABOVE || fail "T did not put the window on top: $(state)"
wait_for 5 lacks _NET_WM_STATE_BELOW || fail "T left the window pinned: $(state)"
key t
wait_for 5 lacks _NET_WM_STATE_ABOVE || fail "T again left the window on top: $(state)"
lacks _NET_WM_STATE_BELOW || fail "T again pinned the window: $(state)"
pass "T: on top without the pin, then neither"

close
