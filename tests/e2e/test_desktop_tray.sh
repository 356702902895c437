#!/bin/bash
# The player's icon in an XEmbed tray (trayer): a click hides the window and another shows it, the
# wheel over the icon raises the PulseAudio sink's volume one step (global keys with the wheel, the
# channel's own volume off), a restarted tray gets the icon back, Ctrl+T takes the window off the
# taskbar and back, and "Stay on top" is a window-manager state that a hide and show keeps.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/playback_lib.sh"
. "$(dirname "$0")/tray_lib.sh"

export TAVIX_TEST_TRACE=$E2E_TMP/trace.txt
sink=${TAVIX_TEST_SINK:-tavix_null}
sink_volume() { pactl get-sink-volume "$sink" | grep -o '[0-9]*%' | head -1 | tr -d %; }

start_trayer
dir=$(make_player_dir tray)
ini_with "$dir" on_systray=1 hk_global=1 local_volume=0 volume_tune=2
: >"$TAVIX_TEST_TRACE"
start_idle_player "$dir"
WIN=$(xdotool search --onlyvisible --name "^Tavix\$" | head -1)
wait_for 5 tray_icon || fail "no icon of ours in the tray: $(xwininfo -root -tree | grep -A8 panel)"
read -r ix iy iw ih < <(tray_icon)
cx=$(( ix + iw / 2 )); cy=$(( iy + ih / 2 ))
pass "the icon sits in the tray at $ix,$iy"

# --- clicks: the window was in front, so a click hides it; the next shows it again ---
xdotool windowactivate --sync "$WIN" >/dev/null 2>&1
xdotool mousemove "$cx" "$cy" click 1
sleep 0.6  # past the double-click time
wait_for 3 bash -c "! xwininfo -id $WIN | grep -q IsViewable" || fail "a click on the icon did not hide the window"
sleep 0.6
xdotool mousemove "$cx" "$cy" click 1
wait_for 3 window_mapped "$WIN" || fail "a second click did not show the window"
pass "clicks on the icon hide and show the window"

# --- the wheel over the icon: one step of the sink volume per turn ---
pactl set-sink-volume "$sink" 50%
xdotool mousemove "$cx" "$cy"
sleep 0.3  # the spectrum timer's next tick sees the pointer over the tray and starts the watch
xdotool click 4
wait_for 3 bash -c "[ \$(pactl get-sink-volume $sink | grep -o '[0-9]*%' | head -1 | tr -d %) -eq 52 ]" \
  || fail "the wheel up over the icon left the sink at $(sink_volume)%, not 52%"
xdotool click 5 click 5
wait_for 3 bash -c "[ \$(pactl get-sink-volume $sink | grep -o '[0-9]*%' | head -1 | tr -d %) -eq 48 ]" \
  || fail "two turns down left the sink at $(sink_volume)%, not 48%"
xdotool mousemove 300 300
sleep 0.3
xdotool click 4
sleep 0.5
[ "$(sink_volume)" -eq 48 ] || fail "the wheel away from the tray changed the sink volume to $(sink_volume)%"
pass "the wheel over the icon steps the sink volume, elsewhere it does not"

# --- a tray that restarts gets the icon back ---
stop_trayer
wait_for 3 bash -c "! xwininfo -root -tree | grep -q '\"panel\"'" || fail "trayer did not stop"
start_trayer
wait_for 5 tray_icon || fail "the icon did not come back to the restarted tray"
pass "a restarted tray shows the icon again"

# --- Ctrl+T: off the taskbar and back ---
xdotool windowactivate --sync "$WIN" >/dev/null 2>&1
net_wm_state_has "$WIN" SKIP_TASKBAR && fail "the window starts off the taskbar"
xdotool key --clearmodifiers ctrl+t
wait_for 3 net_wm_state_has "$WIN" SKIP_TASKBAR || fail "Ctrl+T did not take the window off the taskbar: $(xprop -id "$WIN" _NET_WM_STATE)"
xdotool key --clearmodifiers ctrl+t
wait_for 3 bash -c "! xprop -id $WIN _NET_WM_STATE | grep -q SKIP_TASKBAR" || fail "a second Ctrl+T did not bring the taskbar entry back"
pass "Ctrl+T toggles the taskbar entry"

# --- "Stay on top" (T) is the window manager's state, kept over a hide and show, and gone when off ---
hide_and_show() {
  xdotool windowactivate --sync "$WIN" >/dev/null 2>&1
  read -r ix iy iw ih < <(tray_icon)
  xdotool mousemove $(( ix + iw / 2 )) $(( iy + ih / 2 )) click 1
  wait_for 3 bash -c "! xwininfo -id $WIN | grep -q IsViewable" || fail "the window did not hide"
  sleep 0.6
  xdotool click 1
  wait_for 3 window_mapped "$WIN" || fail "the window did not show again"
}
xdotool windowactivate --sync "$WIN" key --clearmodifiers t
wait_for 3 net_wm_state_has "$WIN" ABOVE || fail "T did not keep the window on top"
hide_and_show
wait_for 3 net_wm_state_has "$WIN" ABOVE || fail "on top was lost over a hide and show: $(xprop -id "$WIN" _NET_WM_STATE)"
xdotool windowactivate --sync "$WIN" key --clearmodifiers t
wait_for 3 bash -c "! xprop -id $WIN _NET_WM_STATE | grep -q ABOVE" || fail "a second T left the window on top"
hide_and_show
sleep 0.3
net_wm_state_has "$WIN" ABOVE && fail "the window came back on top after on top was switched off"
pass "stay on top follows the option over a hide and show"

kill "$PLAYER_PID" 2>/dev/null
wait "$PLAYER_PID" 2>/dev/null
pactl set-sink-volume "$sink" 100%  # the scripts after this one share the sink
echo "all tray checks passed"
