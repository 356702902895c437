#!/usr/bin/env bash
# The options dialog opens where it was stored, and closing the player stores it there again: the
# frame's corner both times, so the dialog stays put over any number of restarts; a dialog never
# shown stores no corner.
source "$(dirname "$0")/lib.sh"

export TAVIX_TEST_TRACE=$E2E_TMP/trace.txt
dir=$(make_player_dir place)
ini_with "$dir" "pos_form1_x=200" "pos_form1_y=150" "pos_x=500" "pos_y=300"

for start in 1 2; do
  : >"$TAVIX_TEST_TRACE"
  "$dir/tavix" >"$E2E_TMP/log$start" 2>&1 &
  pid=$!; E2E_PIDS+=($pid)
  wait_for 10 grep -q "^Started" "$TAVIX_TEST_TRACE" || fail "start $start: the player did not start"
  main_window() { xdotool search --onlyvisible --pid "$pid" --name '^Tavix$' 2>/dev/null | head -1 | grep .; }
  wait_for 10 main_window || fail "start $start: no main window"
  win=$(main_window)
  # by the name it shows: a search by name also lists windows whose other name properties match
  options() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
      [[ "$(xdotool getwindowname "$w" 2>/dev/null)" == Options* ]] && { echo "$w"; return 0; }
    done
    return 1
  }
  opened() { options || { xdotool windowactivate --sync "$win" key F1; options; }; }
  wait_for 10 opened || fail "start $start: F1 opened no options dialog"
  opt=$(options)
  # the frame's upper-left corner: the client's less the frame's left and top extents
  frame_corner() {
    local x y ext
    x=$(xwininfo -id "$opt" | awk '/Absolute upper-left X/{print $NF}')
    y=$(xwininfo -id "$opt" | awk '/Absolute upper-left Y/{print $NF}')
    ext=$(xprop -id "$opt" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    set -- $ext
    echo "$((x - ${1:-0})),$((y - ${3:-0}))"
  }
  at_stored() { [ "$(frame_corner)" = "200,150" ]; }
  wait_for 5 at_stored || fail "start $start: the dialog's frame is at $(frame_corner), not at the stored 200,150"
  xdotool windowactivate --sync "$opt" key Return
  closed() { ! options; }
  wait_for 10 closed || fail "start $start: OK did not close the dialog"
  close() { kill -0 "$pid" 2>/dev/null || return 0; xdotool windowactivate --sync "$win" key --clearmodifiers alt+F4; ! kill -0 "$pid"; }
  wait_for 15 close || fail "start $start: the player did not close"
  stored=$(ini_text "$dir/tavix.ini" | grep -E '^pos_form1_[xy]=' | sort | tr '\n' ' ')
  [ "$stored" = "pos_form1_x=200 pos_form1_y=150 " ] || fail "start $start: the dialog's place became \"$stored\""
done
pass "the options dialog opens and is stored at its place over restarts"

# A player closed without ever showing the dialog (or the effect editor) stores no corner for it: the
# (0, 0) a never-shown window reports would open it at the screen's corner at the next start.
dir=$(make_player_dir unplaced)
: >"$TAVIX_TEST_TRACE"
"$dir/tavix" >"$E2E_TMP/unplaced.log" 2>&1 &
pid=$!; E2E_PIDS+=($pid)
wait_for 10 grep -q "^Started" "$TAVIX_TEST_TRACE" || fail "the unplaced player did not start"
wait_for 10 main_window || fail "the unplaced player shows no window"
win=$(main_window)
wait_for 15 close || fail "the unplaced player did not close"
[ -f "$dir/tavix.ini" ] || fail "the player stored no settings"
stored=$(ini_text "$dir/tavix.ini" | grep -E '^pos_(form1|vstform)_[xy]=' | tr '\n' ' ')
[ -z "$stored" ] || fail "windows never shown were stored at \"$stored\""
pass "windows never shown store no corner"
