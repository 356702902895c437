#!/usr/bin/env bash
# The running player's cover: the picture named like the track wins over the folder's other pictures
# and fills the cover area on screen; with "form_fit_image" on, the window takes the picture's aspect.
source "$(dirname "$0")/lib.sh"
start_compositor
command -v xwininfo >/dev/null || fail "xwininfo is not installed"

export HOME=$E2E_TMP/home XDG_CONFIG_HOME=$E2E_TMP/home/.config XDG_DATA_HOME=$E2E_TMP/home/.local/share
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
export TAVIX_TEST_TRACE=$E2E_TMP/trace.txt

# settings_for DIR KEY=VALUE...: a settings file with those keys, as the player stores it
settings_for() {
  local dir=$1; shift
  { printf '[main]\r\n'; printf '%s\r\n' "$@"; } | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$dir/tavix.ini"
}
# start_player DIR FILE: the player on FILE; sets $player and waits for its window
start_player() {
  : >"$TAVIX_TEST_TRACE"
  "$1/tavix" "$2" 2>>"$E2E_TMP/player.log" &
  player=$!
  E2E_PIDS+=($player)
  wait_for 15 window_up || fail "the player mapped no window"
}
player_window() { xdotool search --onlyvisible --pid "$player" 2>/dev/null | head -1; }
window_up() { [ -n "$(player_window)" ]; }
# the client size as "W H" (xwininfo's client area); fails when the window is gone
client_size() {
  local win
  win=$(player_window)
  [ -n "$win" ] || return 1
  xwininfo -id "$win" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}'
}

# 1. Song.png beside the track beats cover.jpg and folder.png, and shows in CoverRect.
music=$E2E_TMP/music
mkdir -p "$music"
sox -n -r 44100 -c 2 "$music/Song.flac" synth 6 sine 440 vol 0.1 2>/dev/null || fail "sox could not make Song.flac"
metaflac --set-tag=ARTIST=Band --set-tag=TITLE=Song --set-tag=ALBUM=Record "$music/Song.flac" || fail "metaflac failed"
convert -size 200x200 xc:blue "$music/Song.png"
convert -size 200x200 xc:red "$music/cover.jpg"
convert -size 200x200 xc:green "$music/folder.png"
dir=$(make_player_dir cover)
settings_for "$dir" show_cover=1 form_fit_image=1
start_player "$dir" "$music/Song.flac"
wait_for 10 grep -q "^Cover " "$TAVIX_TEST_TRACE" || fail "no cover chosen: $(cat "$TAVIX_TEST_TRACE")"
chosen=$(grep "^Cover " "$TAVIX_TEST_TRACE" | tail -1)
[ "$chosen" = "Cover $music/Song.png" ] || fail "chose ${chosen#Cover } instead of Song.png"
pass "Song.png chosen over cover.jpg and folder.png"

# cover_colour NAME: the last traced CoverRect as "$cx $cy $cw $ch" and the mean colour of a band inside
# it on screen as "$r $g $b" (clear of the title strip and the list's text); the screenshot is NAME.png
cover_colour() {
  read -r _ cx cy cw ch < <(grep "^CoverRect " "$TAVIX_TEST_TRACE" | tail -1)
  [ -n "${ch:-}" ] && [ "$cw" -gt 20 ] && [ "$ch" -gt 20 ] || fail "no usable CoverRect in the trace"
  local win shot probe
  win=$(player_window)
  eval "$(xdotool getwindowgeometry --shell "$win")"
  shot=$E2E_TMP/$1.png
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$shot" || fail "no screenshot"
  probe=$(convert "$shot" -crop "$((cw / 4))x$((ch / 6))+$((cx + cw - cw / 4 - 4))+$((cy + ch - ch / 6 - 4))" \
    -resize 1x1\! -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:)
  IFS=, read -r r g b <<<"$probe"
}

sleep 0.5
cover_colour cover
[ "$b" -gt $((2 * r)) ] && [ "$b" -gt $((2 * g)) ] || fail "CoverRect ($cx $cy $cw $ch) is not blue on screen ($r,$g,$b)"
pass "CoverRect $cx $cy $cw $ch shows the blue picture ($r,$g,$b)"

# 2. form_fit_image on: a track whose cover is 400 x 200, handed to the running player, makes the
# client 2:1 with about the same area.
wait_for 5 client_size || true
read -r w0 h0 < <(client_size) || fail "the player's window is gone: $(tail -5 "$E2E_TMP/player.log")"
wide=$E2E_TMP/wide
mkdir -p "$wide"
cp "$music/Song.flac" "$wide/Wide.flac"
convert -size 400x200 xc:blue "$wide/cover.png"
"$dir/tavix" "$wide/Wide.flac" || fail "hand-over failed"
wait_for 10 grep -q "^Cover $wide/cover.png" "$TAVIX_TEST_TRACE" || fail "cover.png not chosen: $(cat "$TAVIX_TEST_TRACE")"
client_is_wide() {
  local w h
  read -r w h < <(client_size) || return 1
  [ $((w * 100 / h)) -ge 196 ] && [ $((w * 100 / h)) -le 204 ]
}
wait_for 5 client_is_wide || true
read -r w h < <(client_size) || fail "the player's window is gone: $(tail -5 "$E2E_TMP/player.log")"
ratio=$((w * 100 / h))
[ "$ratio" -ge 196 ] && [ "$ratio" -le 204 ] || fail "the client is ${w}x${h}, not 2:1"
[ $((w * h)) -gt $((w0 * h0 * 90 / 100)) ] && [ $((w * h)) -lt $((w0 * h0 * 110 / 100)) ] \
  || fail "the client ${w}x${h} did not keep the area of ${w0}x${h0}"
pass "form_fit_image turns the ${w0}x${h0} client into ${w}x${h} for a 400x200 cover"

# 3. A tagged track with no picture and no lyrics, the test build's search plug-in in plugins/ and both
# downloads on: the plug-in is asked for lyrics, then for the cover; its magenta picture fills CoverRect
# and its timed lines are followed.
kill "$player" 2>/dev/null; wait "$player" 2>/dev/null
plugin=$TAVIX_BINARY_DIR/test-plugins/versefind/Versefind.so
[ -f "$plugin" ] || fail "the fake search plug-in was not built: $plugin"
bare=$E2E_TMP/bare
mkdir -p "$bare"
cp "$music/Song.flac" "$bare/Plain.flac"
metaflac --remove-all-tags --set-tag=ARTIST=Quiet --set-tag=TITLE=Plain --set-tag=ALBUM=Nothing "$bare/Plain.flac" \
  || fail "metaflac failed"
dir=$(make_player_dir download)
mkdir -p "$dir/plugins"
cp "$plugin" "$dir/plugins/Versefind.so"
settings_for "$dir" show_cover=1 download_lrc=1 download_cover=1
export TAVIX_VERSEFIND_LOG=$E2E_TMP/versefind.log
: >"$TAVIX_VERSEFIND_LOG"
start_player "$dir" "$bare/Plain.flac"
wait_for 10 grep -q "^Cover $bare/Nothing cover.png" "$TAVIX_TEST_TRACE" \
  || fail "the downloaded cover was not chosen: $(cat "$TAVIX_TEST_TRACE")"
calls=$(cut -d' ' -f1 "$TAVIX_VERSEFIND_LOG" | tr '\n' ' ')
[ "$calls" = "LRC COVER " ] || fail "the plug-in was called '$calls': $(cat "$TAVIX_VERSEFIND_LOG")"
grep -q "^COVER Quiet|Plain|Nothing|$bare$" "$TAVIX_VERSEFIND_LOG" || fail "the cover request: $(cat "$TAVIX_VERSEFIND_LOG")"
pass "the plug-in was asked for lyrics, then for the cover"

wait_for 10 grep -q "^LyricLine 1 " "$TAVIX_TEST_TRACE" || fail "the downloaded lines were not followed: $(cat "$TAVIX_TEST_TRACE")"
grep -q "^LyricLine 0 at [0-9]* candidate 0 first" "$TAVIX_TEST_TRACE" \
  && grep -q "^LyricLine 1 at [0-9]* candidate 0 second" "$TAVIX_TEST_TRACE" \
  || fail "the downloaded lines were not traced: $(grep '^LyricLine' "$TAVIX_TEST_TRACE")"
pass "the downloaded lyric lines are traced"

sleep 0.5
cover_colour download
# #FF00FF: red and blue high, green low
[ "$r" -gt $((2 * g)) ] && [ "$b" -gt $((2 * g)) ] && [ "$r" -gt 100 ] && [ "$b" -gt 100 ] \
  || fail "CoverRect ($cx $cy $cw $ch) does not show the plug-in's magenta ($r,$g,$b)"
pass "CoverRect $cx $cy $cw $ch shows the downloaded picture ($r,$g,$b)"
