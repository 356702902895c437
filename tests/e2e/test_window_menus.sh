#!/usr/bin/env bash
# The window's click, gestures and pop-up menu in the running player: a click on the title strip
# plays (its View menu then shows "Select LRC" without a number, as the track has no lyrics), a drag
# to the right along it goes to the next track, a diagonal drag does nothing, a right click on a
# first start opens the menu at the pointer, and a right click opens the main pop-up menu with its
# captions in the system's language.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/playback_lib.sh"
source "$(dirname "$0")/tray_lib.sh"

export TAVIX_TEST_TRACE=$E2E_TMP/trace
export XDG_DATA_HOME=$E2E_TMP/data
for f in 440 660 880; do
  sox -n -r 44100 -c 2 "$E2E_TMP/t$f.wav" synth 30 sine $f vol 0.2 2>/dev/null || fail "sox"
done
printf '#EXTM3U\n%s\n%s\n%s\n' "$E2E_TMP/t440.wav" "$E2E_TMP/t660.wav" "$E2E_TMP/t880.wav" >"$E2E_TMP/three.m3u8"

plays() { grep -qxF "Play $E2E_TMP/$1.wav" "$TAVIX_TEST_TRACE"; }
play_count() { grep -c '^Play ' "$TAVIX_TEST_TRACE"; }

: >"$TAVIX_TEST_TRACE"
dir=$(make_player_dir gestures)
ini_with "$dir" "gesture=1" "gesture_include_list=1"
"$dir/tavix" "$E2E_TMP/three.m3u8" >"$E2E_TMP/player.log" 2>&1 &
pid=$!; E2E_PIDS+=($pid)
wait_for 10 plays t440 || fail "the list did not start: $(cat "$TAVIX_TEST_TRACE")"
sleep 0.5
wid=$(xdotool search --onlyvisible --pid "$pid" | head -1)
[ -n "$wid" ] || fail "no window"
eval "$(xdotool getwindowgeometry --shell "$wid")"
xdotool windowactivate --sync "$wid" key --clearmodifiers F6  # stop
sleep 0.5
: >"$TAVIX_TEST_TRACE"
record_start "$E2E_TMP/rec.raw"
xdotool mousemove $((X + 40)) $((Y + 8)) click 1
wait_for 5 plays t440 || fail "a click on the title strip did not play: $(cat "$TAVIX_TEST_TRACE")"
sleep 1
record_stop
f=$(dominant_freq "$E2E_TMP/rec.raw" 0.2 0.5)
check_freq "$f" 440 || fail "heard $f Hz after the click, not 440"
pass "stopped, one click on the title strip plays 440 Hz"

# the View menu while a track without lyrics plays: "Select LRC" names no candidate
: >"$TAVIX_TEST_TRACE"
xdotool mousemove $((X + 60)) $((Y + 8)) click 3
wait_for 5 grep -q '^popup PopupMenu1 ' "$TAVIX_TEST_TRACE" || fail "no pop-up menu while playing: $(cat "$TAVIX_TEST_TRACE")"
line=$(grep '^popup PopupMenu1 ' "$TAVIX_TEST_TRACE" | head -1)
grep -qF "pmSelLrc=Select LRC;" <<<"$line" || fail "the View menu shows no plain \"Select LRC\": $line"
xdotool key Escape
pass "View shows \"Select LRC\" without a number while a track without lyrics plays"

sleep 1.2  # the progress thumb shows once a second
xdotool mousemove $((X + 40)) $((Y + 8)) mousedown 1 mousemove $((X + 240)) $((Y + 8)) \
  mousemove $((X + 440)) $((Y + 8)) mouseup 1
wait_for 5 plays t660 || fail "a drag to the right did not go to the next track: $(cat "$TAVIX_TEST_TRACE")"
pass "a 400 px drag to the right along the strip plays the next track"

before=$(play_count)
xdotool mousemove $((X + 40)) $((Y + 8)) mousedown 1 mousemove $((X + 140)) $((Y + 108)) \
  mousemove $((X + 240)) $((Y + 208)) mouseup 1
sleep 1
[ "$(play_count)" -eq "$before" ] || fail "a diagonal drag switched tracks: $(cat "$TAVIX_TEST_TRACE")"
grep -q '^Seek' "$TAVIX_TEST_TRACE" && fail "a diagonal drag seeked"
pass "a diagonal drag neither switches nor seeks"
kill "$pid"; wait "$pid" 2>/dev/null

# --- mini mode and hiding by their local keys ---
geom() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
    /^ *Width:/{w=$NF} /^ *Height:/{h=$NF} END{print x, y, w, h}'
}
mapped() { xwininfo -id "$1" | grep -q 'Map State: IsViewable'; }
strip_height=19  # the title strip at the first zoom step
: >"$TAVIX_TEST_TRACE"
d=$(make_player_dir mini)
ini_with "$d" "pos_x=300" "pos_y=200" "pos_mini_x=160" "pos_mini_y=120"
"$d/tavix" >"$E2E_TMP/mini.log" 2>&1 &
p=$!; E2E_PIDS+=($p)
wait_for 10 grep -q "^Started" "$TAVIX_TEST_TRACE" || fail "player did not start for mini mode"
wait_for 10 xdotool search --onlyvisible --pid "$p" || fail "no window for mini mode"
sleep 0.5
w=$(xdotool search --onlyvisible --pid "$p" | head -1)
read -r nx ny nw nh <<<"$(geom "$w")"
xdotool windowactivate --sync "$w" key --clearmodifiers m
wait_for 5 eval '[ "$(geom "$w")" = "160 120 $nw $strip_height" ]' ||
  fail "M did not shrink the window to the strip at 160,120: $(geom "$w") (was $nx $ny $nw $nh)"
pass "M shrinks the window to the strip's height at the mini position"
xdotool windowactivate --sync "$w" key --clearmodifiers m
wait_for 5 eval '[ "$(geom "$w")" = "$nx $ny $nw $nh" ]' ||
  fail "M again did not restore $nx $ny $nw $nh: $(geom "$w")"
pass "M again restores the window's geometry to the pixel"
xdotool windowactivate --sync "$w" key --clearmodifiers w
wait_for 5 eval '! mapped "$w"' || fail "W did not unmap the window: $(xwininfo -id "$w" | grep 'Map State')"
pass "W unmaps the window"
kill "$p"; wait "$p" 2>/dev/null

# --- a first start with no list: the menu opens where the pointer is ---
# the window stays where it was centred, away from the screen's corner; the menu's corner is at the
# pointer (or its lower corner, when the screen has no room below). Qt learns the window's place
# from the window manager's placing of it, which can come after the click, most often with a tray
# host running: so a few first starts, each with a new settings file.
menu_window() {
  local m
  for m in $(xdotool search --onlyvisible --pid "$p" 2>/dev/null); do
    [ "$m" != "$w" ] && mapped "$m" && { echo "$m"; return 0; }
  done
  return 1
}
near() { [ $(($1 - $2)) -ge -2 ] && [ $(($1 - $2)) -le 2 ]; }
start_trayer
for round in 1 2 3; do
  : >"$TAVIX_TEST_TRACE"
  d=$(make_player_dir "first-menu-$round")
  "$d/tavix" >"$E2E_TMP/first.log" 2>&1 &
  p=$!; E2E_PIDS+=($p)
  wait_for 10 grep -q "^Started" "$TAVIX_TEST_TRACE" || fail "player did not start for the first menu"
  wait_for 10 xdotool search --onlyvisible --pid "$p" || fail "no window on the first start"
  w=$(xdotool search --onlyvisible --pid "$p" | head -1)
  wait_for 5 mapped "$w" || fail "the window is not mapped"
  read -r wx wy ww wh <<<"$(geom "$w")"
  [ "$wx" -gt 0 ] && [ "$wy" -gt 0 ] || fail "the first window was not centred: at $wx,$wy"
  px=$((wx + ww / 2)) py=$((wy + wh / 3))
  xdotool mousemove "$px" "$py" click 3
  wait_for 5 grep -q '^popup PopupMenu1 ' "$TAVIX_TEST_TRACE" || fail "no menu on the first start: $(cat "$TAVIX_TEST_TRACE")"
  wait_for 5 menu_window || fail "the menu's window is not on the screen"
  read -r mx my mw mh <<<"$(geom "$(menu_window)")"
  { near "$mx" "$px" && { near "$my" "$py" || near $((my + mh)) "$py"; }; } ||
    fail "start $round: a right click at $px,$py opened the menu at $mx,$my (${mw}x$mh; the window at $wx,$wy)"
  xdotool key Escape
  kill "$p"; wait "$p" 2>/dev/null
done
stop_trayer
pass "on three first starts the right-click menu opens at the pointer ($px,$py), the window at $wx,$wy"

# --- the main pop-up menu in each language ---
for lang in zh_TW.UTF-8 zh_CN.UTF-8 C; do
  case $lang in
    zh_TW*) play=播放; view="介面 Windows 8" ;;
    zh_CN*) play=播放; view="界面 Windows 8" ;;
    *) play=Play; view="View: Windows 8" ;;
  esac
  : >"$TAVIX_TEST_TRACE"
  d=$(make_player_dir "menu-${lang%%.*}")
  LANG=$lang LC_ALL=$lang "$d/tavix" >"$E2E_TMP/menu.log" 2>&1 &
  p=$!; E2E_PIDS+=($p)
  wait_for 10 grep -q "^Started" "$TAVIX_TEST_TRACE" || fail "player did not start under $lang"
  wait_for 10 xdotool search --onlyvisible --pid "$p" || fail "no window under $lang"
  sleep 0.5
  w=$(xdotool search --onlyvisible --pid "$p" | head -1)
  eval "$(xdotool getwindowgeometry --shell "$w")"
  xdotool mousemove $((X + 60)) $((Y + 8)) click 3
  wait_for 5 grep -q '^popup PopupMenu1 ' "$TAVIX_TEST_TRACE" || fail "no pop-up menu under $lang: $(cat "$TAVIX_TEST_TRACE")"
  line=$(grep '^popup PopupMenu1 ' "$TAVIX_TEST_TRACE" | head -1)
  grep -qF ";pmPlay=$play;" <<<"$line" || fail "pmPlay is not \"$play\" under $lang: $line"
  grep -qF "pmView=$view;" <<<"$line" || fail "pmView is not \"$view\" under $lang: $line"
  sleep 0.3
  if [ -n "${TAVIX_MENU_SHOTS:-}" ]; then
    import -window root "$TAVIX_MENU_SHOTS/menu-${lang%%.*}.png" && echo "screenshot: $TAVIX_MENU_SHOTS/menu-${lang%%.*}.png"
  fi
  pass "right click on the title strip opens the main menu under $lang ($play, $view)"
  xdotool key Escape
  kill "$p"; wait "$p" 2>/dev/null
done
