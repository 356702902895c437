#!/usr/bin/env bash
# What the X server shows of the window after each command that repaints it is what it shows after a
# full repaint (the window unmapped and mapped again), pixel for pixel: the palettes (I), the view
# modes (V), zoom (D), the sidebar (8), mini mode (M), the vision (C), and from the menu Show cover
# and the minimalist window; then the same in the header style with its cover tile.
# A part the window painted but did not send stays on the screen in its old colours until then.
source "$(dirname "$0")/lib.sh"
start_compositor
export TAVIX_TEST_TRACE=$E2E_TMP/trace
music=$E2E_TMP/music
mkdir -p "$music"
for t in Song:440 Other:660; do
  sox -n -r 44100 -c 2 "$music/${t%%:*}.wav" synth 60 sine "${t#*:}" vol 0.1 2>/dev/null || fail "sox"
done
printf '[00:00.50]First line\r\n[00:01.00]Second line\r\n[00:30.00]Third line\r\n' >"$music/Song.lrc"
convert -size 200x200 gradient:orange-navy "$music/cover.jpg" || fail "convert"
printf '#EXTM3U\n%s\n%s\n' "$music/Song.wav" "$music/Other.wav" >"$E2E_TMP/two.m3u8"
shots=${TAVIX_REPAINT_SHOTS:-$E2E_TMP}

# in_loop: a call answered on the player's own thread, so what it had queued before has run
in_loop() {
  dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.tavix /org/mpris/MediaPlayer2 \
    org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player string:PlaybackStatus >/dev/null
}
# shot FILE: the window's pixels as the X server holds them
shot() { in_loop && import -silent -window "$wid" "ppm:$1" 2>/dev/null; }
# steady: two shots in a row agree; the shots go to two files in turn, $PREV names the last
PREV=
steady() {
  local next=$E2E_TMP/a.ppm
  [ "$PREV" = "$next" ] && next=$E2E_TMP/b.ppm
  shot "$next" || return 1
  [ -n "$PREV" ] && cmp -s "$next" "$PREV" && return 0
  PREV=$next
  return 1
}
settle() {  # WHAT: the window stands still; $PREV is its picture until the next settle
  PREV=
  wait_for 10 steady || fail "$1: the window never stood still"
}
differs_from() { shot "$E2E_TMP/now.ppm" && ! cmp -s "$E2E_TMP/now.ppm" "$1"; }
same_as() { shot "$E2E_TMP/now.ppm" && cmp -s "$E2E_TMP/now.ppm" "$1"; }

# check WHAT COMMAND...: the command changes the window; once it stands still, an unmap and a map
# (which repaint it whole) leave every pixel as it was
check() {
  local what=$1; shift
  settle "before $what"
  "$@"
  wait_for 5 differs_from "$PREV" || fail "$what changed nothing on the screen"
  settle "$what"
  local after=$PREV
  xdotool windowunmap --sync "$wid"
  xdotool windowmap --sync "$wid"
  wait_for 5 window_mapped "$wid" || fail "$what: the window did not come back"
  if ! wait_for 5 same_as "$after"; then
    local tag=${what//[^A-Za-z0-9]/_}
    convert "$after" "$shots/$tag-after.png"
    convert "$E2E_TMP/now.ppm" "$shots/$tag-repainted.png"
    fail "$what left stale pixels, repainted at $(convert "$after" "$E2E_TMP/now.ppm" \
      -compose difference -composite -trim -format '%wx%h%O' info: 2>/dev/null) (screenshots in $shots)"
  fi
  pass "$what: the screen holds what a full repaint shows"
}
key() { xdotool key --clearmodifiers "$1"; }

# choose MENU ITEM: the item of that submenu of the main pop-up menu, by the keyboard, opened with a
# right click where the pointer rests (a still pointer keeps the on-window controls as they are)
choose() {
  local before
  before=$(grep -c '^popup PopupMenu1 ' "$TAVIX_TEST_TRACE")
  xdotool click 3
  wait_for 5 eval '[ "$(grep -c "^popup PopupMenu1 " "$TAVIX_TEST_TRACE")" -gt "$before" ]' ||
    fail "no menu for $2"
  local steps
  steps=$(grep '^popup PopupMenu1 ' "$TAVIX_TEST_TRACE" | tail -1 | cut -d' ' -f3- | python3 -c '
import sys
text, menu, item = sys.stdin.read().strip(), sys.argv[1], sys.argv[2]
def entries(s):  # top-level "name=caption[...]" entries of s
    out, depth, start = [], 0, 0
    for i, c in enumerate(s + ";"):
        if c == "[": depth += 1
        elif c == "]": depth -= 1
        elif c == ";" and depth == 0:
            out.append(s[start:i]); start = i + 1
    return out
top = entries(text)
i = next(k for k, e in enumerate(top) if e.startswith(menu + "="))
sub = entries(top[i][top[i].index("[") + 1:-1])
j = next(k for k, e in enumerate(sub) if e.startswith(item + "="))
print(i + 1, j)' "$1" "$2") || fail "no $1 > $2 in the menu"
  read -r down sub <<<"$steps"
  # one xdotool for the keys: the menu takes them in order, the submenu opened by Right first
  local k keys=()
  for ((k = 0; k < down; k++)); do keys+=(Down); done
  keys+=(Right)
  for ((k = 0; k < sub; k++)); do keys+=(Down); done
  xdotool key --delay 30 "${keys[@]}" Return
}

# run DIR SETTINGS...: the player on the two tones, the first paused with its lyrics and cover
run() {
  local dir=$1; shift
  ini_with "$dir" "$@"
  xdotool mousemove --sync 1279 799
  start_player "$dir" "$E2E_TMP/two.m3u8"
  wait_for 10 grep -q "^Play $music/Song.wav" "$TAVIX_TEST_TRACE" || fail "nothing plays: $(cat "$TAVIX_TEST_TRACE")"
  xdotool windowactivate --sync "$wid" 2>/dev/null
  key space
  wait_for 5 grep -q '^Pause' "$TAVIX_TEST_TRACE" || fail "Space did not pause"
}
# pointer_in: the pointer on the title strip; the controls it shows are hidden again before the
# menu's commands are checked, and stay so while it keeps still
pointer_in() {
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  : >"$TAVIX_TEST_TRACE"
  xdotool mousemove --sync $((X + 60)) $((Y + 8))
  wait_for 6 grep -q '^Controls hidden' "$TAVIX_TEST_TRACE" || fail "the controls never hid"
}

run "$(make_player_dir default)"
for n in 1 2 3; do check "Change skin ($n)" key i; done
for n in 1 2 3 4; do check "View mode ($n)" key v; done
check "Zoom" key d
check "Zoom back" key d
check "Sidebar" key 8
check "Sidebar off" key 8
check "Mini mode" key m
check "Mini mode off" key m
check "Vision" key c
check "Vision off" key c
pointer_in
check "Show cover" choose mnView pmShowCover
check "Show cover off" choose mnView pmShowCover
check "Minimalist" choose mnView pmMinimalist
check "Minimalist off" choose mnView pmMinimalist
kill "$player"; wait "$player" 2>/dev/null

run "$(make_player_dir header)" airplay_mode=1 show_cover=1
check "Header style: Change skin" key i
pointer_in
check "Header style: Show cover off" choose mnView pmShowCover
check "Header style: Show cover" choose mnView pmShowCover
