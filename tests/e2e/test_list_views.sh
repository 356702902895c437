#!/usr/bin/env bash
# The lists under a real window manager: two slow clicks on a row open the rename editors, typing
# "Queen - Bohemian Rhapsody" and Return renames the file in its folder and writes its tags; a
# double click plays a row; the pointer at rest over a row shows its hint in a tool-tip window; a
# rating key and exit write the marker into the list file; a start with grouping on writes the
# list grouped; a hint wider than the screen breaks its lines and shows whole.
source "$(dirname "$0")/lib.sh"

export XDG_DATA_HOME=$E2E_TMP/data
export TAVIX_TEST_TRACE=$E2E_TMP/trace
music=$E2E_TMP/music
mkdir -p "$music"

# three tagged FLAC files: 01 "Ann - Alpha" (album Ardent), 02 "Bob - Beta" (Bold), 03 "Cy - Gamma" (Calm)
tags=("Ann|Alpha|Ardent" "Bob|Beta|Bold" "Cy|Gamma|Calm")
for i in 1 2 3; do
  sox -n -r 44100 -c 2 "$music/0$i.flac" synth 20 sine $((220 * (i + 1))) gain -12 || fail "sox"
  IFS='|' read -r artist title album <<<"${tags[$((i - 1))]}"
  set_flac_tags "$music/0$i.flac" artist="$artist" title="$title" album="$album" tracknumber="$i"
done

# start_with DIR KEY=VALUE...: the player on its list "mine", a plain "#EXTM3U" list of LIST_FILES
LIST_FILES=("$music/01.flac" "$music/02.flac" "$music/03.flac")
start_with() {
  local dir=$1; shift
  { printf '#EXTM3U\r\n'; printf '%s\r\n' "${LIST_FILES[@]}"; } >"$dir/playlists/mine.m3u8"
  { printf '[main]\r\nm3u=mine.m3u8\r\n'; printf '%s\r\n' "$@"; } >"$dir/tavix.ini"
  : >"$TAVIX_TEST_TRACE"
  "$dir/tavix" >"$E2E_TMP/player.log" 2>&1 &
  PID=$!; E2E_PIDS+=($PID)
  wait_for 10 grep -q '^Started' "$TAVIX_TEST_TRACE" || fail "the player did not start"
  wait_for 10 xdotool search --onlyvisible --pid "$PID" || fail "no window"
  WID=$(xdotool search --onlyvisible --pid "$PID" | head -1)
  xdotool windowactivate --sync "$WID" 2>/dev/null
  # the list is read and its first row plays (auto play is on): its rows answer the pointer
  wait_for 10 grep -q '^Play ' "$TAVIX_TEST_TRACE" || fail "the list's first row did not play"
}
# exit_player: the exit key, then the process ends
exit_player() {
  xdotool windowactivate --sync "$WID" key --clearmodifiers x 2>/dev/null
  for _ in $(seq 100); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$PID" 2>/dev/null && fail "the player did not exit"
  wait "$PID" 2>/dev/null
}
# --- hints, double click, rename, rating ---
dir=$(make_player_dir views)
mkdir -p "$dir/playlists"
start_with "$dir" "sort=0"
ROW_X=40
map_rows "$WID" $ROW_X 3
grep -qF "Hint Cy - Gamma | Calm 3 | 3 44100 " "$TAVIX_TEST_TRACE" \
  || fail "row 3's hint: $(grep '^Hint' "$TAVIX_TEST_TRACE" | tail -3)"
# at rest over row 2: its hint shows in a tool-tip window
xdotool mousemove --window "$WID" $ROW_X "${ROW_Y[2]}"
# tooltip_geometry: "X WIDTH" of the tool-tip window on the screen; fails while none shows
tooltip_geometry() {
  local w
  for w in $(xwininfo -root -tree | awk '/^ +0x/{print $1}'); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q TOOLTIP || continue
    xwininfo -id "$w" | awk '/IsViewable/{v=1} /Absolute upper-left X/{x=$NF} /^ *Width:/{wd=$NF}
      END{if (v) print x, wd; else exit 1}' && return 0
  done
  return 1
}
wait_for 5 tooltip_geometry || fail "no tool-tip window in xwininfo -root -tree"
grep -qF "Hint Bob - Beta | Bold 2 | 2 44100 " "$TAVIX_TEST_TRACE" || fail "row 2's hint is not in the trace"
pass "the pointer over a row shows its hint (in the trace and as a tool-tip window)"

xdotool mousemove --window "$WID" $ROW_X "${ROW_Y[3]}" click --repeat 2 --delay 80 1
wait_for 5 grep -qxF "Play $music/03.flac" "$TAVIX_TEST_TRACE" || fail "the double click did not play row 3: $(grep -v "^Hint" "$TAVIX_TEST_TRACE"; cat "$E2E_TMP/player.log")"
# the title names the row by its tags or by its file
wait_for 8 sh -c "xdotool getwindowname $WID | grep -qE 'Gamma|03'" \
  || fail "the window title is $(xdotool getwindowname "$WID")"
pass "a double click on row 3 plays it and the title shows it ($(xdotool getwindowname "$WID"))"

click_row 1
sleep 1
click_row 1
wait_for 5 grep -q '^Rename open' "$TAVIX_TEST_TRACE" || fail "two slow clicks opened no editor"
# the edited row as the screen shows it: what is typed must reach the screen, not only the window
row_on_screen() {
  eval "$(xdotool getwindowgeometry --shell "$WID")"
  import -window root -crop "${WIDTH}x16+${X}+$((Y + ${ROW_Y[1]} - 8))" +repage rgb:- | md5sum
}
before_typing=$(row_on_screen)
xdotool type --delay 20 "Queen - Bohemian Rhapsody"
row_changed() { [ "$(row_on_screen)" != "$before_typing" ]; }
wait_for 5 row_changed || fail "what was typed into the editor does not show on the screen"
xdotool key Return
renamed="$music/Queen - Bohemian Rhapsody.flac"
wait_for 5 test -f "$renamed" || fail "no renamed file: $(ls "$music")"
[ ! -e "$music/01.flac" ] || fail "01.flac is still there"
[ "$(tag_of "$renamed" artist)" = Queen ] || fail "artist $(tag_of "$renamed" artist)"
[ "$(tag_of "$renamed" title)" = "Bohemian Rhapsody" ] || fail "title $(tag_of "$renamed" title)"
[ "$(tag_of "$renamed" album)" = Ardent ] || fail "the album was lost: $(tag_of "$renamed" album)"
pass "slow clicks, typing and Return renamed the file in its folder and wrote artist and title"

xdotool key 3
exit_player
list=$(tr -d '\r' <"$dir/playlists/mine.m3u8" | sed '1s/^\xEF\xBB\xBF//')
grep -qxF "$renamed" <<<"$list" || fail "the list file does not follow the rename: $list"
grep -q '^#EXTINF:[0-9-]*,3\*Queen - Bohemian Rhapsody$' <<<"$list" || fail "no rated #EXTINF line: $list"
pass "after exit the list names the renamed file and its #EXTINF title starts 3*"

# --- a start with grouping on writes the list grouped ---
LIST_FILES=("$renamed" "$music/03.flac" "$music/02.flac")
dir=$(make_player_dir grouped)
mkdir -p "$dir/playlists"
start_with "$dir" "group=1"
exit_player
list=$(tr -d '\r' <"$dir/playlists/mine.m3u8" | sed '1s/^\xEF\xBB\xBF//')
[ "$(head -1 <<<"$list")" = "#EXTM3U Group" ] || fail "header: $(head -1 <<<"$list")"
order=$(grep -v '^#' <<<"$list" | xargs -d '\n' -n1 basename | tr '\n' ' ')
[ "$order" = "02.flac 03.flac Queen - Bohemian Rhapsody.flac " ] || fail "not in key order: $order"
pass "started with group=1 the list file reads #EXTM3U Group with its rows in key order"

# --- a row hint wider than the screen: its lines break and the tool tip lies whole on the screen ---
deep="$music/$(printf 'Collection_of_every_album_ever_bought_on_compact_disc_%.0s' 1 2 3 4)"
mkdir -p "$deep"
cp "$music/02.flac" "$deep/04.flac"
LIST_FILES=("$deep/04.flac")
dir=$(make_player_dir wide-hint)
mkdir -p "$dir/playlists"
start_with "$dir" "sort=0"
eval "$(xdotool getwindowgeometry --shell "$WID")"
# the row under the title strip, whose progress tip would stand in for the row's while it plays
for y in $(seq 24 4 "$HEIGHT"); do
  xdotool mousemove --window "$WID" 40 "$y"
  sleep 0.03
  grep -qF "/04.flac" "$TAVIX_TEST_TRACE" && break
done
grep -qF "| $deep/04.flac" "$TAVIX_TEST_TRACE" || fail "no hint names the whole location: $(grep '^Hint' "$TAVIX_TEST_TRACE")"
wait_for 5 tooltip_geometry || fail "no tool-tip window for the wide hint"
read -r tx tw <<<"$(tooltip_geometry)"
screen_width=$(xwininfo -root | awk '/^ *Width:/{print $NF}')
[ "$tx" -ge 0 ] && [ $((tx + tw)) -le "$screen_width" ] ||
  fail "the tool tip runs past the screen's edge: x $tx, width $tw, screen $screen_width"
pass "a hint wider than the screen shows whole: the tool tip spans $tx..$((tx + tw)) of $screen_width"
exit_player
