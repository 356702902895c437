#!/usr/bin/env bash
# The vision view and the backdrop in the running player: a stored vision with the bars shows a
# 1 kHz sine in bar 7 on PulseAudio and on JACK; with "Hide at the side" a window at the left edge
# slides out when the pointer leaves and back when it returns to what is left of it on the screen;
# under a compositor view mode 3 asks for the blur behind the window and mode 4 does not; without
# one, mode 3 paints the desktop background blurred. The player keeps exactly one window throughout.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/playback_lib.sh"
command -v hsetroot >/dev/null || fail "hsetroot is not installed"
export TAVIX_TEST_TRACE=$E2E_TMP/trace.txt
sox -n -r 44100 -c 2 "$E2E_TMP/sine.wav" synth 60 sine 1000 vol -20dB || fail "sox"

stop_player() {
  kill "$player" 2>/dev/null
  wait_for 10 bash -c "! kill -0 $player 2>/dev/null" || kill -9 "$player" 2>/dev/null
}
# the player's windows but a tool tip, which shows a control's hint under a pointer resting there
own_windows() {
  local w
  for w in $(player_windows); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_TOOLTIP || echo "$w"
  done
}
one_window() {  # WHAT
  local n
  n=$(own_windows | wc -l)
  [ "$n" -eq 1 ] || fail "$1: the player shows $n windows, not one: $(own_windows | while read -r w; do
    printf '[%s "%s" %s %s] ' "$w" "$(xdotool getwindowname "$w")" "$(xprop -id "$w" _NET_WM_WINDOW_TYPE)" \
      "$(xdotool getwindowgeometry "$w" | tr -s '\n ' ' ')"
  done)"
}
geometry() { eval "$(xdotool getwindowgeometry --shell "$wid")"; }
# shot FILE: the window's rectangle of the screen as raw RGB bytes (WIDTH x HEIGHT)
shot() {
  geometry
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -depth 8 "rgb:$1" || fail "no screenshot"
}

# 1. A 1 kHz sine lies in bins 19-24: bar 7 of the plain bars stands tallest on the screen.
# tallest_bar FILE WIDTH HEIGHT: the bar with the most bar-green pixels in its column, then all heights
tallest_bar() {
  python3 - "$@" <<'PY'
import sys
path, W, H = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
d = open(path, 'rb').read()
# the plain bars' geometry in a panel W wide: 24 bars of (W - 12) div 24, a 25th when it fits
count, bw = 24, (W - 12) // 24
if W - bw * count - 12 >= bw:
    count = 25
left = (W - bw * count) // 2
def green(x, y):
    r, g, b = d[3 * (y * W + x):3 * (y * W + x) + 3]
    return g > 120 and r < 90 and b < 110
heights = [sum(green(left + j * bw + bw // 2, y) for y in range(2, H)) for j in range(count)]
best = max(range(count), key=lambda j: heights[j])
print(best + 1, ' '.join(map(str, heights)))
PY
}
# a pointer left resting where the window maps by an earlier script would show a control's hint, a
# window of its own
xdotool mousemove --sync 1279 799
for route in 0:PulseAudio 1:JACK; do
  output=${route%%:*} name=${route#*:}
  dir=$(make_player_dir "vision-$output")
  ini_with "$dir" vision=1 vis=1 vis_sub=1 "output=$output" device=0 add_to_list=0
  start_player "$dir" "$E2E_TMP/sine.wav"
  wait_for 10 grep -q '^Play ' "$TAVIX_TEST_TRACE" || fail "$name: nothing plays: $(cat "$TAVIX_TEST_TRACE")"
  sleep 2
  shot "$E2E_TMP/bars.rgb"
  read -r bar heights < <(tallest_bar "$E2E_TMP/bars.rgb" "$WIDTH" "$HEIGHT")
  [ "$bar" = 7 ] || fail "$name: bar $bar stands tallest, not 7 (heights $heights)"
  tallest=$(tr ' ' '\n' <<<"$heights" | sort -n | tail -1)
  [ "$tallest" -gt 10 ] || fail "$name: no bar shows (heights $heights)"
  one_window "$name vision"
  pass "$name: the sine stands in bar 7 ($tallest px; heights $heights)"
  stop_player
done

# 2. Hide at the side: docked at the left edge, the window leaves a one-pixel column when the
# pointer goes away, and comes back when the pointer rests on what is left of it on the screen
# (the middle of the strip the window manager keeps showing, not only its edge pixel).
dir=$(make_player_dir side)
ini_with "$dir" side_hide=1 pos_x=0 pos_y=200
xdotool mousemove --sync 20 260  # over the window to come, which stays out while the pointer is on it
start_player "$dir"
at_x() { geometry; [ "$X" -eq "$1" ]; }
wait_for 5 at_x 0 || fail "the stored window is not at the left edge (x = $X)"
width=$WIDTH
xdotool windowactivate --sync "$wid" 2>/dev/null
xdotool mousemove --sync 900 700
# openbox keeps a tenth of a normal window on the screen: the slide ends there under it
hidden_x=$((1 - width)) wm_x=$((-(width * 9 / 10)))
hidden() { geometry; [ "$X" -eq "$hidden_x" ] || [ "$X" -eq "$wm_x" ]; }
wait_for 5 hidden || fail "with the pointer away the window is at x = $X, not $hidden_x (nor the window manager's $wm_x)"
one_window "hidden at the side"
pass "the pointer away slides the window to x = $X (asked for $hidden_x)"
strip=$((X + WIDTH))
xdotool mousemove --sync $((strip / 2)) $((Y + HEIGHT / 2))
wait_for 5 at_x 0 || fail "with the pointer at x = $((strip / 2)) on its $strip-pixel strip the window stays at x = $X"
one_window "back from the side"
pass "the pointer on the strip left on the screen brings the window back to x = 0"
stop_player

# 3. No compositor: view mode 3 paints the desktop background blurred under the window: over a
# checkerboard the window's pixels spread far less than the desktop's, around the same mean.
convert -size 8x8 xc:black -fill white -draw 'rectangle 0,0 3,3' -draw 'rectangle 4,4 7,7' "$E2E_TMP/check.png"
hsetroot -tile "$E2E_TMP/check.png" >/dev/null 2>&1 || fail "hsetroot could not set the background"
# spread FILE WIDTH HEIGHT: mean and standard deviation of the grey level over the lower middle of
# the picture (clear of the title strip's texts)
spread() {
  python3 - "$@" <<'PY'
import sys, statistics
path, W, H = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
d = open(path, 'rb').read()
v = [sum(d[3 * (y * W + x):3 * (y * W + x) + 3]) / 3
     for y in range(H // 2, H - 8) for x in range(W // 4, 3 * W // 4)]
print('%.1f %.1f' % (statistics.mean(v), statistics.pstdev(v)))
PY
}
dir=$(make_player_dir glass-plain)
ini_with "$dir" transp=3 pos_x=300 pos_y=200
start_player "$dir"
sleep 1.5
shot "$E2E_TMP/inside.rgb"
read -r mean_in sd_in < <(spread "$E2E_TMP/inside.rgb" "$WIDTH" "$HEIGHT")
import -window root -crop "${WIDTH}x${HEIGHT}+0+0" +repage -depth 8 "rgb:$E2E_TMP/outside.rgb" 2>/dev/null
# the window may lie over the screen's corner: the desktop's own figures come from a free corner
if [ "$X" -lt "$WIDTH" ] && [ "$Y" -lt "$HEIGHT" ]; then
  import -window root -crop "${WIDTH}x${HEIGHT}+$((1280 - WIDTH))+$((800 - HEIGHT))" +repage -depth 8 "rgb:$E2E_TMP/outside.rgb"
fi
read -r mean_out sd_out < <(spread "$E2E_TMP/outside.rgb" "$WIDTH" "$HEIGHT")
within "$sd_in" 0 "$sd_out / 4" || fail "mode 3 without a compositor: spread $sd_in inside, $sd_out on the desktop"
within "$mean_in" "$mean_out - 40" "$mean_out + 40" || fail "mode 3 without a compositor: mean $mean_in inside, $mean_out outside"
one_window "mode 3 without a compositor"
pass "without a compositor mode 3 shows the desktop blurred (spread $sd_in against $sd_out, mean $mean_in against $mean_out)"
stop_player

# 4. Under a compositor mode 3 asks for the blur behind the window; mode 4 leaves no request.
start_compositor
blur_region() { xprop -id "$wid" _KDE_NET_WM_BLUR_BEHIND_REGION 2>/dev/null; }
has_blur() { blur_region | grep -q '= '; }
dir=$(make_player_dir glass)
ini_with "$dir" transp=3
start_player "$dir"
wait_for 5 has_blur || fail "mode 3 under a compositor: no blur request ($(blur_region))"
one_window "mode 3 under a compositor"
pass "mode 3 under a compositor sets _KDE_NET_WM_BLUR_BEHIND_REGION ($(blur_region | sed 's/.*= //'))"
stop_player
ini_with "$dir" transp=4
start_player "$dir"
sleep 1
has_blur && fail "mode 4 under a compositor keeps a blur request ($(blur_region))"
one_window "mode 4 under a compositor"
pass "mode 4 under a compositor has no blur request"
stop_player
