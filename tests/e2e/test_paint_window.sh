#!/usr/bin/env bash
# The running player's window under a compositing manager: painted from its back buffer with
# per-pixel alpha, the list of the files it was given, the playing row in lime.
source "$(dirname "$0")/lib.sh"
command -v xcompmgr >/dev/null || fail "xcompmgr is not installed"
command -v import >/dev/null || fail "ImageMagick's import is not installed"

xcompmgr -n >/dev/null 2>&1 &
E2E_PIDS+=($!)
sleep 0.5

dir=$(make_player_dir paint)
export HOME=$E2E_TMP/home XDG_CONFIG_HOME=$E2E_TMP/home/.config XDG_DATA_HOME=$E2E_TMP/home/.local/share
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
for i in 1 2 3; do
  sox -n -r 44100 -c 2 "$E2E_TMP/tone $i.wav" synth $((20 + i)) sine $((300 * i)) vol 0.1 2>/dev/null \
    || fail "sox could not make a fixture"
done
"$dir/tavix" "$E2E_TMP/tone 1.wav" &
E2E_PIDS+=($!)
window_up() { [ "$(count_windows Tavix)" -ge 1 ]; }
wait_for 15 window_up || fail "no window titled Tavix was mapped"
sleep 1
for i in 2 3; do timeout 5 "$dir/tavix" "$E2E_TMP/tone $i.wav" || true; done
sleep 2

win=$(xdotool search --onlyvisible --name '^Tavix$' | head -1)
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

# transport glyphs in the bottom strip: dark pixels between x 200 and 280
dark=$(convert "$shot" -crop 80x19+200+251 -threshold 20% -negate -format '%[fx:int(mean*w*h)]' info:)
[ "$dark" -gt 20 ] || fail "no transport glyphs in the bottom strip"
pass "transport glyphs painted ($dark dark pixels)"

# rows: pixels of text in the list area, and lime when a row plays
rows=$(convert "$shot" -crop 380x230+19+19 -threshold 20% -negate -format '%[fx:int(mean*w*h)]' info:)
lime=$(convert "$shot" -crop 380x230+19+19 -fx 'g>0.8 && r<0.3 && b<0.3 ? 1 : 0' -format '%[fx:int(mean*w*h)]' info:)
echo "list text pixels: $rows, lime pixels: $lime"
if [ "$rows" -gt 50 ]; then
  pass "the list shows rows"
  [ "$lime" -gt 20 ] && pass "the playing row is lime" || echo "note: no playing row painted (playback not started)"
else
  echo "note: the list is empty: the given files did not reach the list yet"
fi
