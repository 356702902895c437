#!/usr/bin/env bash
# The running player's window under a compositing manager: painted from its back buffer with
# per-pixel alpha, the list of the files it was given with the playing row marked.
source "$(dirname "$0")/lib.sh"
start_compositor

dir=$(make_player_dir paint)
export HOME=$E2E_TMP/home XDG_CONFIG_HOME=$E2E_TMP/home/.config XDG_DATA_HOME=$E2E_TMP/home/.local/share
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
for i in 1 2 3; do
  sox -n -r 44100 -c 2 "$E2E_TMP/Tone $i.wav" synth 3 sine $((300 * i)) vol 0.1 2>/dev/null \
    || fail "sox could not make a fixture"
done
printf '#EXTM3U\n%s\n%s\n%s\n' "$E2E_TMP/Tone 1.wav" "$E2E_TMP/Tone 2.wav" "$E2E_TMP/Tone 3.wav" >"$E2E_TMP/three.m3u8"
"$dir/tavix" &
player=$!
E2E_PIDS+=($player)
# the window is titled after the playing entry, so it is found by its process
player_window() { xdotool search --onlyvisible --pid "$player" 2>/dev/null | head -1; }
window_up() { [ -n "$(player_window)" ]; }
wait_for 15 window_up || fail "the player mapped no window"
sleep 0.5
"$dir/tavix" "$E2E_TMP/three.m3u8" || fail "hand-over failed"
# the second entry plays while the first row keeps the selection: the playing row is not selected
wait_for 10 xdotool search --name "^Tone 2\$" || fail "the second entry never played"
sleep 0.5

win=$(player_window)
eval "$(xdotool getwindowgeometry --shell "$win")"
shot=${TAVIX_PAINT_SHOT:-$E2E_TMP/window.png}
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$shot" || fail "no screenshot"
echo "screenshot: $shot (${WIDTH}x${HEIGHT} at $X,$Y)"
[ "$WIDTH" -eq 480 ] && [ "$HEIGHT" -eq 270 ] || fail "window is ${WIDTH}x${HEIGHT}, not the design 480x270"

# The root behind is black; a painted background at alpha 192 blends to about 3/4 of its colour.
bg=$(convert "$shot" -crop 1x1+470+5 -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:)
IFS=, read -r r g b <<<"$bg"
[ "$b" -gt 100 ] && [ "$b" -lt 250 ] || fail "the background is not the painted colour blended over the desktop ($bg)"
pass "the window shows its painted, translucent background ($bg)"

# Transport glyphs show only while the controls are shown (pointer movement, seen by the spectrum timer).
dark=$(convert "$shot" -crop 80x19+200+251 -threshold 20% -negate -format '%[fx:int(mean*w*h)]' info:)
[ "$dark" -gt 20 ] && pass "transport glyphs painted ($dark dark pixels)" \
  || echo "note: no transport glyphs: the controls are hidden until the pointer moves over the window"

# Rows 19 px apart below the strip. The selection follows the playing entry, and a selected row is
# painted bold in the text colour (lime is the playing row's colour only while another row is
# selected), so the second row is bold and no row is lime.
row_pixels() { # TOP FX: pixels of the row band starting at TOP that satisfy FX
  convert "$shot" -crop "360x16+22+$1" -fx "$2 ? 1 : 0" -format '%[fx:int(mean*w*h)]' info:
}
lime='g>0.8 && r<0.3 && b<0.3'
ink='r<0.3 && g<0.3 && b<0.3'
declare -a dark_px
for k in 0 1 2; do
  top=$((19 + 2 + 19 * k))
  l=$(row_pixels $top "$lime"); dark_px[$k]=$(row_pixels $top "$ink")
  echo "row $k: $l lime, ${dark_px[$k]} dark pixels"
  [ "${dark_px[$k]}" -gt 20 ] || fail "row $k shows no text"
  [ "$l" -eq 0 ] || fail "row $k is lime although the playing row is selected"
done
[ $((dark_px[1] * 2)) -gt $((dark_px[0] * 3)) ] && [ $((dark_px[1] * 2)) -gt $((dark_px[2] * 3)) ] \
  || fail "the playing, selected row is not bold"
pass "the list shows its three rows, the playing one selected in bold"
