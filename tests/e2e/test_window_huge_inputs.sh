#!/usr/bin/env bash
# Huge inputs leave the window live while their rows arrive: a zero-filled 200 MB ".mp3" on the
# command line, dropped and handed over (its open goes on off the window's thread while the window
# answers); a CUE sheet of 2,000 FILE lines; a list of 300,000 lines, handed over, and given at start
# and closed while its rows come, and given at start without an entry that is here; a dropped folder
# of 100,000 files. Judged by the longest gap of the
# window's event loop (its own trace, gaps of 20 ms and more) over the whole load and a while after
# it, and by what the user meets: the failed file reported, the first row playing, every row in the
# list the player writes. Each input is tried even when an
# earlier one failed; the script fails when any did.
source "$(dirname "$0")/lib.sh"

export TAVIX_TEST_TRACE=$E2E_TMP/trace TAVIX_TEST_LOOP_WATCH=1
# a freeze of these inputs lasts seconds; a live window stays far below this even on a busy machine
max_gap_ms=1000
# how long the window is watched once the rows are in: the sort, the save and the cover scan that
# follow a load run then (LoopAlive comes about every half second)
after_load_alive=10
media=$E2E_TMP/media
/usr/bin/python3 "$(dirname "$0")/huge_inputs.py" "$media" 2000 100000 300000 3 || fail "the inputs were not made"

longest_gap() { sed -n 's/^LoopGap //p' "$TAVIX_TEST_TRACE" | sort -n | tail -1; }
live_throughout() {
  local gap
  gap=$(longest_gap)
  [ "${gap:-0}" -lt "$max_gap_ms" ] || fail "$1: the window stood still for $gap ms"
}
alive_since() { [ "$(sed -n "/^$1/,\$p" "$TAVIX_TEST_TRACE" | grep -c '^LoopAlive')" -ge "$2" ]; }
# the window's loop answered after_load_alive times since the trace line MARK (a line start)
live_after() {
  wait_for 120 alive_since "$1" "$after_load_alive" || fail "$2: the window stopped answering after its rows came"
}
close_player() {
  xdotool windowactivate --sync "$wid" key --clearmodifiers alt+F4 2>/dev/null
  wait_for 60 bash -c "! kill -0 $player 2>/dev/null" || fail "the player did not close"
  wait "$player"
  local status=$?
  [ "$status" = 0 ] || fail "the player ended with status $status at its close"
}
# the zero-filled file's open went off the window's thread and the window's loop has answered for a
# few seconds since
open_waits_live() {
  wait_for 60 grep -q '^OpenWaits ' "$TAVIX_TEST_TRACE" || fail "$1: its open held the window"
  wait_for 60 alive_since OpenWaits 6 || fail "$1: the window stopped answering"
}
drop() { /usr/bin/python3 "$(dirname "$0")/xdnd_drop.py" "$wid" "$@" || fail "the window refused the drop of $*"; }
# an idle player whose trace holds only what comes after its start has settled
idle_player() {
  start_player "$1"
  wait_for 15 alive_since Started 2 || fail "the started player's window does not answer"
  : >"$TAVIX_TEST_TRACE"
}
# path lines of a list file (every entry here is a full path)
list_rows() { grep -c '^/' "$1" 2>/dev/null; }
has_rows() { [ "$(grep -c "$2" "$1" 2>/dev/null)" -ge "$3" ]; }

zero_file() {
  dir=$(make_player_dir zero-start)
  start_player "$dir" "$media/zero/zero.mp3"
  open_waits_live "the zero-filled file given at start"
  live_throughout "the zero-filled file given at start"
  kill -9 "$player"
  dir=$(make_player_dir zero-drop)
  idle_player "$dir"
  drop "$media/zero/zero.mp3"
  open_waits_live "the dropped zero-filled file"
  live_throughout "the dropped zero-filled file"
  kill -9 "$player"
  dir=$(make_player_dir zero-hand-over)
  idle_player "$dir"
  timeout 20 "$dir/tavix" "$media/zero/zero.mp3"
  open_waits_live "the handed-over zero-filled file"
  live_throughout "the handed-over zero-filled file"
  kill -9 "$player"
  pass "a zero-filled 200 MB .mp3 opens while the window stays live"
}

# a sheet of 2,000 files handed over: its tracks arrive and the first plays
cue_sheet() {
  dir=$(make_player_dir cue)
  ini_with "$dir" "add_to_list=1"
  idle_player "$dir"
  "$dir/tavix" "$media/cue/big.cue"
  wait_for 120 grep -qF "Play $media/cue/part00000.wav|00:00:00|20*Big" "$TAVIX_TEST_TRACE" || fail "the sheet's first track did not play"
  live_throughout "the sheet of 2,000 files"
  close_player
  local rows
  rows=$(grep -c "^$media/cue/part[0-9]*\.wav|00:00:00|20\*Big" "$dir"/playlists/*.m3u8)
  [ "$rows" = 2000 ] || fail "the sheet's list holds $rows tracks, not 2000"
  pass "a CUE sheet of 2,000 files: 2,000 tracks, the window live"
}

# a list of 300,000 lines handed over: its copy in the playlists folder becomes the current list,
# whose rows load, its first entry plays, and the rows are sorted and written back whole
long_list() {
  dir=$(make_player_dir list)
  idle_player "$dir"
  "$dir/tavix" "$media/list/long.m3u"
  wait_for 120 grep -qxF "Play $media/folder/track000000.wav" "$TAVIX_TEST_TRACE" || fail "the long list's first entry did not play"
  local copy=$dir/playlists/long.m3u8
  wait_for 180 bash -c "head -c 20 '$copy' | grep -q '#EXTM3U Sort' && [ \$(grep -c '^/' '$copy') = 300003 ]" ||
    fail "the long list's rows were not all written back sorted (rows: $(list_rows "$copy"))"
  echo "SortedListWritten" >>"$TAVIX_TEST_TRACE"
  live_after SortedListWritten "the list of 300,000 lines"
  live_throughout "the list of 300,000 lines"
  close_player
  pass "a list of 300,000 lines loads, plays and is sorted while the window stays live"
}

# a folder of 100,000 files dropped on an empty player: its rows arrive, the first plays
dropped_folder() {
  dir=$(make_player_dir folder)
  ini_with "$dir" "add_to_list=1"
  idle_player "$dir"
  drop "$media/folder"
  wait_for 120 grep -qxF "Play $media/folder/track000000.wav" "$TAVIX_TEST_TRACE" || fail "the dropped folder's first file did not play"
  local saved=$dir/playlists/folder.m3u8
  wait_for 180 has_rows "$saved" "^$media/folder/track[0-9]*\.wav" 100000 ||
    fail "the folder's list was not written whole (rows: $(list_rows "$saved"))"
  echo "FolderListWritten" >>"$TAVIX_TEST_TRACE"
  live_after FolderListWritten "the dropped folder of 100,000 files"
  live_throughout "the dropped folder of 100,000 files"
  close_player
  local rows
  rows=$(grep -c "^$media/folder/track[0-9]*\.wav" "$saved")
  [ "$rows" = 100000 ] || fail "the folder's list holds $rows files, not 100000"
  pass "a dropped folder of 100,000 files: every file listed, the window live"
}

# ends_on_term WHILE: the desktop's SIGTERM ends the player, with status 0
ends_on_term() {
  kill "$player"
  wait_for 60 bash -c "! kill -0 $player 2>/dev/null" || fail "the player did not end on SIGTERM"
  wait "$player"
  local status=$?
  [ "$status" = 0 ] || fail "the player ended with status $status when closed while $1"
}

# the same folder dropped, then the desktop's SIGTERM while its rows arrive: the player ends cleanly
# (a close inside the drop's own handling once crashed in the window system's drag code)
closed_while_adding() {
  dir=$(make_player_dir folder-closed)
  ini_with "$dir" "add_to_list=1"
  idle_player "$dir"
  /usr/bin/python3 "$(dirname "$0")/xdnd_drop.py" "$wid" "$media/folder" >/dev/null 2>&1 &
  echo "Dropping" >>"$TAVIX_TEST_TRACE"
  wait_for 30 alive_since Dropping 3 || fail "the window stopped answering after the drop"
  ends_on_term "a folder's rows came"
  pass "a close while a dropped folder's rows arrive ends the player cleanly"
}

# the list of 300,000 lines on the command line: the window maps before its rows are in, and the
# desktop's SIGTERM while they arrive ends the player cleanly
closed_at_start() {
  dir=$(make_player_dir list-start)
  start_player "$dir" "$media/list/long.m3u"
  grep -q '^Play ' "$TAVIX_TEST_TRACE" && fail "the window came up only once the rows of the list given at start were in"
  ends_on_term "a started list's rows came"
  pass "a list given at start maps the window before its rows, and a close while they arrive ends cleanly"
}

# the same list without its playable head given at start (a list from another machine: no entry's
# folder is here): finding the folder it comes from reads all of it, and the window answers meanwhile
elsewhere_at_start() {
  dir=$(make_player_dir list-elsewhere)
  grep -v "^$media/folder/" "$media/list/long.m3u" >"$media/list/elsewhere.m3u"
  start_player "$dir" "$media/list/elsewhere.m3u"
  wait_for 120 grep -qxF "Missing /srv/music/folder0000/track0000000.mp3" "$TAVIX_TEST_TRACE" ||
    fail "the first entry of the list from elsewhere was not tried"
  echo "FirstTried" >>"$TAVIX_TEST_TRACE"
  wait_for 60 alive_since FirstTried 3 || fail "the window stopped answering after the list's rows came"
  live_throughout "the list from elsewhere given at start"
  close_player
  pass "a list of 300,000 entries from elsewhere given at start: the window live while it loads"
}

# each in a subshell of its own, so that a failed one ends only itself and its player
failed=()
for input in zero_file cue_sheet long_list dropped_folder closed_while_adding closed_at_start elsewhere_at_start; do
  (trap 'kill -9 "${player:-}" 2>/dev/null' EXIT; "$input") || failed+=("$input")
done
[ ${#failed[@]} = 0 ] || fail "failed: ${failed[*]}"
