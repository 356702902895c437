#!/usr/bin/env bash
# The window under a real window manager: a move by the window manager is where the next start maps
# it; a stored "stay on top" asks for _NET_WM_STATE_ABOVE; while the pointer moves over the window
# the transport glyphs and the progress thumb are painted, and three quiet seconds hide them.
source "$(dirname "$0")/lib.sh"
start_compositor

dir=$(make_player_dir place)
export TAVIX_TEST_TRACE=$E2E_TMP/trace
player_window() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1; }
has_window() { [ -n "$(player_window)" ]; }
start() {
  : >"$TAVIX_TEST_TRACE"
  "$dir/tavix" "$@" >>"$E2E_TMP/out.log" 2>&1 &
  pid=$!; E2E_PIDS+=($pid)
  wait_for 10 grep -q '^Started' "$TAVIX_TEST_TRACE" || fail "the player did not start"
  wait_for 10 has_window || fail "no window"
  wid=$(player_window)
}
close() {
  xdotool windowactivate --sync "$wid" key --clearmodifiers alt+F4 2>/dev/null || true
  wait_for 10 bash -c "! kill -0 $pid 2>/dev/null" || fail "the player did not close"
}
pos() { xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x","y}'; }
at() { [ "$(pos)" = "$1" ]; }

# 1. moved by the window manager, closed, started again
start
xdotool windowmove --sync "$wid" 100 120 || fail "xdotool windowmove"
wait_for 3 at 100,120 || fail "the move did not happen: $(pos)"
sleep 0.3
close
start
wait_for 5 at 100,120 || fail "the window came back at $(pos), not where it was moved to (100,120)"
pass "a move by the window manager is kept for the next start"
close

# 2. a stored "stay on top"
ini_text "$dir/tavix.ini" | sed 's/^on_top=.*/on_top=1/' | sed 's/$/\r/' \
  | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$E2E_TMP/ini" && mv "$E2E_TMP/ini" "$dir/tavix.ini"
ini_text "$dir/tavix.ini" | grep -q '^on_top=1' || fail "could not store on_top"
sox -n -r 44100 -c 2 "$E2E_TMP/Tone.wav" synth 20 sine 440 gain -20 || fail "sox"
start "$E2E_TMP/Tone.wav"
above() { xprop -id "$wid" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
wait_for 5 above || fail "no _NET_WM_STATE_ABOVE: $(xprop -id "$wid" _NET_WM_STATE)"
pass "a stored stay-on-top is applied at the first activation"

# 3. the controls while the pointer moves over the window
wait_for 5 grep -q '^Play ' "$TAVIX_TEST_TRACE" || fail "the tone did not play"
eval "$(xdotool getwindowgeometry --shell "$wid")"
xdotool windowactivate --sync "$wid"
xdotool mousemove $((X + 200)) $((Y + 120))
sleep 0.2
xdotool mousemove $((X + 210)) $((Y + 130))
sleep 1.2
shown=${TAVIX_POINTER_SHOT:-$E2E_TMP/pointer.png}
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$shown" || fail "no screenshot"
echo "screenshot with the pointer over the window: $shown"
xdotool mousemove $((X + WIDTH + 50)) $((Y + HEIGHT + 50))
sleep 3.8
hidden=$E2E_TMP/away.png
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$hidden" || fail "no screenshot"

# the bottom buttons' row and the progress strip above the list, compared between the two shots
diff_px() { compare -metric AE -crop "$1" "$shown" "$hidden" null: 2>&1 | cut -d' ' -f1; }
buttons=$(diff_px "${WIDTH}x19+0+$((HEIGHT - 19))")
strip=$(diff_px "${WIDTH}x19+0+0")
[ "${buttons%.*}" -gt 20 ] || fail "no transport glyphs while the pointer was over the window ($buttons pixels differ)"
[ "${strip%.*}" -gt 4 ] || fail "no progress thumb while the pointer was over the window ($strip pixels differ)"
pass "transport glyphs ($buttons px) and progress thumb ($strip px) show under the pointer and hide after it left"
close
