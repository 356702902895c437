#!/usr/bin/env bash
# The window sizes and places itself under a window manager whose work area starts 48 px from the
# left: a drag of the title strip snaps to the work area's edge within 9 px and not at 10; a grip drag
# below 200 x 114 snaps up; mini mode is the strip alone at its own place; zoom raises the sidebar
# layout to its least size; a stored full screen fills the screen; a stored size that cannot show the
# window gives the design size; the places and the zoom are stored;
# a display of 144 dots per inch makes the strip 27 px high.
source "$(dirname "$0")/lib.sh"

# A display of its own: the margin and the resource database below would disturb other scripts.
exec 8<> <(:)
Xvfb -displayfd 8 -screen 0 1280x800x24 -nolisten tcp >"$E2E_TMP/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 10 dnum <&8 || fail "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"
exec 8<&-
export DISPLAY=":$dnum"
sed 's#<left>0</left>#<left>48</left>#' /etc/xdg/openbox/rc.xml >"$E2E_TMP/rc.xml"
grep -q '<left>48</left>' "$E2E_TMP/rc.xml" || fail "no left margin in openbox's rc.xml"
openbox --config-file "$E2E_TMP/rc.xml" >"$E2E_TMP/openbox.log" 2>&1 &
openbox_pid=$!
# both end before the temporary folder goes; the X server leaves its lock only when it stops itself
trap 'kill "$openbox_pid" "$xvfb_pid" 2>/dev/null; wait "$openbox_pid" "$xvfb_pid" 2>/dev/null; e2e_cleanup' EXIT
work_area_at_48() { xprop -root _NET_WORKAREA | grep -q '= 48, 0, 1232, 800'; }
wait_for 10 work_area_at_48 || fail "the work area does not start at 48: $(xprop -root _NET_WORKAREA)"

export TAVIX_TEST_TRACE=$E2E_TMP/trace
player_window() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1; }
has_window() { [ -n "$(player_window)" ]; }
start() {
  : >"$TAVIX_TEST_TRACE"
  "$dir/tavix" >>"$E2E_TMP/out.log" 2>&1 &
  pid=$!; E2E_PIDS+=($pid)
  wait_for 10 grep -q '^Started' "$TAVIX_TEST_TRACE" || fail "the player did not start"
  wait_for 10 has_window || fail "no window"
  wid=$(player_window)
  sleep 0.5
}
close() {
  xdotool windowactivate --sync "$wid" key --clearmodifiers alt+F4 2>/dev/null || true
  wait_for 10 bash -c "! kill -0 $pid 2>/dev/null" || fail "the player did not close"
}
# geometry: "WxH+X+Y" of the player's window as the X server has it
geometry() {
  xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
    /^ *Width:/{w=$NF} /^ *Height:/{h=$NF} END{print w "x" h "+" x "+" y}'
}
geometry_is() { [ "$(geometry)" = "$1" ]; }
size_is() { [ "$(geometry | cut -d+ -f1)" = "$1" ]; }
left() { geometry | cut -d+ -f2; }
top() { geometry | cut -d+ -f3; }
# drag_strip X: drags the title strip until the window's left edge is at X. The move starts once the
# pointer is 3 px from the press, and follows the pointer from there.
drag_strip() {
  local x0 y0
  x0=$(left); y0=$(top)
  xdotool mousemove $((x0 + 100)) $((y0 + 8)) mousedown 1
  sleep 0.2
  xdotool mousemove $((x0 + 105)) $((y0 + 8))
  sleep 0.7
  xdotool mousemove $((x0 + 105 + $1 - x0)) $((y0 + 8))
  sleep 0.5
  xdotool mouseup 1
}
key() { xdotool windowactivate --sync "$wid" key --clearmodifiers "$1"; }

dir=$(make_player_dir size)
ini_with "$dir" "micro_resize=0" "gesture=0" "click_function=-1" "pos_x=300" "pos_y=200" \
  "pos_mini_x=500" "pos_mini_y=30"
start
wait_for 5 geometry_is 480x270+300+200 || fail "the stored place was not taken: $(geometry)"

# 1. edge snapping against the work area's left edge at 48
drag_strip 57
wait_for 3 geometry_is 480x270+48+200 || fail "dragged to x 57, the window is at $(geometry), not at 48"
drag_strip 58
wait_for 3 geometry_is 480x270+58+200 || fail "dragged to x 58, the window is at $(geometry)"
pass "a drag to 9 px from the work area's edge snaps to it, one to 10 px stays"

# 2. a grip drag below the least size snaps up to 200 x 114
xdotool mousemove $((58 + 475)) $((200 + 265)) mousedown 1
sleep 0.2
xdotool mousemove $((58 + 300)) $((200 + 150))
sleep 0.2
xdotool mousemove $((58 + 100)) $((200 + 50))
sleep 0.3
xdotool mouseup 1
wait_for 3 geometry_is 200x114+58+200 || fail "a grip drag to 100 x 50 left $(geometry), not 200 x 114"
pass "with micro_resize off a grip drag below 200 x 114 snaps up to it"

# 3. mini mode: the strip alone at its own place, and back
key m
wait_for 3 geometry_is 200x19+500+30 || fail "M gave $(geometry), not a 19 px strip at 500,30"
key m
wait_for 3 geometry_is 200x114+58+200 || fail "M again gave $(geometry), not the normal window"
pass "M shows the 19 px strip at pos_mini_x/y, M again the normal window"

# 4. the places are stored
close
ini=$(ini_text "$dir/tavix.ini")
for want in pos_x=58 pos_y=200 pos_mini_x=500 x2=1; do
  grep -qx "$want" <<<"$ini" || fail "the settings lack $want: $(grep -E '^(pos_|x2)' <<<"$ini" | tr '\n' ' ')"
done
pass "after close the settings hold pos_x, pos_y and pos_mini_x"

# 5. zoom in the stored sidebar layout: step 5 (300 %) needs 540 x 360, and the step is stored
sed 's/^win8_mode=.*/win8_mode=1/; s/$/\r/' <<<"$ini" | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$dir/tavix.ini"
start
wait_for 3 size_is 360x200 || fail "the sidebar layout did not start at its least size: $(geometry)"
for _ in 1 2 3 4; do key d; sleep 0.2; done
wait_for 3 size_is 540x360 || fail "D four times in the sidebar layout gave $(geometry), not 540 x 360"
pass "D four times in the sidebar layout gives 540 x 360"
close
grep -qx x2=5 <(ini_text "$dir/tavix.ini") || fail "the zoom step was not stored: $(ini_text "$dir/tavix.ini" | grep '^x2')"
pass "the zoom step is stored as x2"

# 6. a stored full screen fills the screen
ini_with "$dir" "full_screen=1" "gesture=0" "click_function=-1"
start
fullscreen() { xprop -id "$wid" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; }
wait_for 5 geometry_is 1280x800+0+0 || fail "a stored full screen started at $(geometry)"
wait_for 3 fullscreen || fail "no _NET_WM_STATE_FULLSCREEN: $(xprop -id "$wid" _NET_WM_STATE)"
pass "a stored full screen starts at 1280x800+0+0 with _NET_WM_STATE_FULLSCREEN"
close

# 6b. "More" -> "Full screen" in the sidebar layout leaves full screen for the stored rectangle. The
# sidebar's "More" is the left column's seventh button, below the empty row: at 1280 px wide it is
# (1280 + 2 - 2 x 60 - 19, 19 + 1 + 7 x 19), 60 x 19.
ini_with "$dir" "full_screen=1" "win8_mode=1" "pos_x=300" "pos_y=200" "pos_w=480" "pos_h=270" "gesture=0" \
  "click_function=-1"
start
wait_for 5 geometry_is 1280x800+0+0 || fail "the sidebar layout did not start in full screen: $(geometry)"
xdotool mousemove 1173 162 sleep 0.3 click 1
more_popup() { grep -q '^popup PopupMenu3 ' "$TAVIX_TEST_TRACE"; }
wait_for 3 more_popup || fail "the More button opened no menu: $(tail -3 "$TAVIX_TEST_TRACE")"
# the visible items in their order; the menu starts with none chosen
items=$(grep '^popup PopupMenu3 ' "$TAVIX_TEST_TRACE" | tail -1 | sed 's/^popup PopupMenu3 //' | tr ';' '\n')
n=$(grep -n '=Full screen$' <<<"$items" | cut -d: -f1)
[ -n "$n" ] || fail "no Full screen in the More menu: $items"
for ((i = 0; i < n; i++)); do xdotool key Down; sleep 0.05; done
xdotool key Return
not_fullscreen() { ! fullscreen; }
wait_for 5 not_fullscreen || fail "More > Full screen left the window in full screen"
wait_for 5 geometry_is 480x270+300+200 || fail "More > Full screen restored $(geometry), not 480x270+300+200"
pass "More > Full screen restores the stored rectangle"
close

# 6c. a stored size that cannot show the window (a negative height) gives the design size, which is
# what is stored back
ini_with "$dir" "pos_x=300" "pos_y=200" "pos_w=480" "pos_h=-5" "gesture=0" "click_function=-1"
start
wait_for 5 geometry_is 480x270+300+200 || fail "a stored height of -5 started the window at $(geometry)"
close
grep -qx pos_h=270 <(ini_text "$dir/tavix.ini") || fail "the size stored back: $(ini_text "$dir/tavix.ini" | grep '^pos_[wh]=')"
pass "a stored height of -5 starts and is stored back as 480 x 270"

# 7. 144 dots per inch: the strip is round(19 x 1.5) made odd, 27 px (mini mode is the strip alone)
command -v xrdb >/dev/null || fail "xrdb is not installed"
echo 'Xft.dpi: 144' | xrdb -merge
ini_with "$dir" "gesture=0" "click_function=-1"
start
key m
wait_for 3 size_is 480x27 || fail "at 144 dpi M gave $(geometry), not a 27 px strip"
pass "at Xft.dpi 144 the title strip is 27 px high"
close
