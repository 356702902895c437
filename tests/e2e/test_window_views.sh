#!/usr/bin/env bash
# View mode 4 under a real window manager: the stored wallpaper fills the window, and "Change skin"
# (key I) puts the next one of the wallpaper folder in its place and into the settings.
source "$(dirname "$0")/lib.sh"
start_compositor
command -v convert >/dev/null || fail "ImageMagick's convert is not installed"

dir=$(make_player_dir views)
walls=$dir/plugins/wallpaper
mkdir -p "$walls"
convert -size 320x200 xc:red "$walls/a.png" || fail "convert a.png"
convert -size 320x200 xc:blue "$walls/b.png" || fail "convert b.png"
{ printf '[main]\r\n'; printf '%s\r\n' transp=4 "wallpaper=$walls/a.png"; } | iconv -f UTF-8 -t UTF-16LE \
  | { printf '\xff\xfe'; cat; } >"$dir/tavix.ini"

export TAVIX_TEST_TRACE=$E2E_TMP/trace
: >"$TAVIX_TEST_TRACE"
"$dir/tavix" >>"$E2E_TMP/out.log" 2>&1 &
pid=$!; E2E_PIDS+=($pid)
player_window() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1; }
has_window() { [ -n "$(player_window)" ]; }
wait_for 10 grep -q '^Started' "$TAVIX_TEST_TRACE" || fail "the player did not start"
wait_for 10 has_window || fail "no window"
wid=$(player_window)

# the window's mean colour on screen as "R G B"
window_colour() {
  local shot=$E2E_TMP/shot.png
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$shot" 2>/dev/null || return 1
  convert "$shot" -resize 1x1\! -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]\n' info:
}
mostly() {
  local r g b
  read -r r g b < <(window_colour) || return 1
  case $1 in
    red) [ "$r" -gt $((2 * b + 20)) ] ;;
    blue) [ "$b" -gt $((2 * r + 20)) ] ;;
  esac
}

wait_for 5 mostly red || fail "the stored wallpaper a.png does not fill the window ($(window_colour))"
pass "view mode 4 shows the stored wallpaper ($(window_colour))"

xdotool windowactivate --sync "$wid" key --clearmodifiers i || fail "xdotool key i"
wait_for 5 mostly blue || fail "key I did not bring b.png ($(window_colour))"
pass "key I changed the window to the next wallpaper ($(window_colour))"

xdotool windowactivate --sync "$wid" key --clearmodifiers alt+F4 2>/dev/null || true
wait_for 10 bash -c "! kill -0 $pid 2>/dev/null" || fail "the player did not close"
stored=$(ini_text "$dir/tavix.ini" | sed -n 's/^wallpaper=//p')
[ "$stored" = "$walls/b.png" ] || fail "the settings keep wallpaper=$stored, not b.png"
view=$(ini_text "$dir/tavix.ini" | sed -n 's/^transp=//p')
[ "$view" = 4 ] || fail "the view mode was stored as $view"
pass "the settings keep the wallpaper b.png and view mode 4"
