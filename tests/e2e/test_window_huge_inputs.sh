#!/usr/bin/env bash
# Huge inputs leave the window live while their rows arrive: a zero-filled 200 MB ".mp3" on the
# command line, dropped and handed over (its open goes on off the window's thread while the window
# answers); a CUE sheet of 2,000 FILE lines; a list of 300,000 lines;
# a dropped folder of 100,000 files. Judged by the longest gap of the window's event loop (its own
# trace, gaps of 20 ms and more) and by what the user meets: the failed file reported, the first row
# playing, the rows in the list the player writes at its close.
source "$(dirname "$0")/lib.sh"

export TAVIX_TEST_TRACE=$E2E_TMP/trace TAVIX_TEST_LOOP_WATCH=1
# a freeze of these inputs lasts seconds; a live window stays far below this even on a busy machine
max_gap_ms=1000
media=$E2E_TMP/media
mkdir -p "$media/zero" "$media/cue" "$media/folder" "$media/list"
truncate -s 200M "$media/zero/zero.mp3"
sox -n -r 44100 -c 2 "$media/one.wav" synth 2 sine 440 gain -9 || fail "sox"
/usr/bin/python3 - "$media" <<'PY'
import os, sys
m = sys.argv[1]
with open(os.path.join(m, 'cue', 'big.cue'), 'w') as f:
    f.write('PERFORMER "Band"\nTITLE "Big"\n')
    for i in range(2000):
        os.symlink('../one.wav', os.path.join(m, 'cue', 'part%05d.wav' % i))
        f.write('FILE "part%05d.wav" WAVE\n  TRACK %02d AUDIO\n    INDEX 01 00:00:00\n' % (i, i % 99 + 1))
for i in range(100_000):
    os.symlink('../one.wav', os.path.join(m, 'folder', 'track%06d.wav' % i))
with open(os.path.join(m, 'list', 'long.m3u'), 'w') as f:
    for i in range(3):
        f.write('%s/folder/track%06d.wav\n' % (m, i))
    for i in range(300_000):
        f.write('/srv/music/folder%04d/track%07d.mp3\n' % (i // 1000, i))
PY

longest_gap() { sed -n 's/^LoopGap //p' "$TAVIX_TEST_TRACE" | sort -n | tail -1; }
live_throughout() {
  local gap
  gap=$(longest_gap)
  [ "${gap:-0}" -lt "$max_gap_ms" ] || fail "$1: the window stood still for $gap ms"
}
close_player() {
  xdotool windowactivate --sync "$wid" key --clearmodifiers alt+F4 2>/dev/null
  wait_for 30 bash -c "! kill -0 $player 2>/dev/null" || fail "the player did not close"
}
# the zero-filled file's open went off the window's thread and the window's loop has answered for a
# few seconds since
open_waits_live() {
  wait_for 60 grep -q '^OpenWaits ' "$TAVIX_TEST_TRACE" || fail "$1: its open held the window"
  wait_for 60 bash -c "[ \$(sed -n '/^OpenWaits /,\$p' '$TAVIX_TEST_TRACE' | grep -c '^LoopAlive') -ge 6 ]" ||
    fail "$1: the window stopped answering"
}
drop() { /usr/bin/python3 "$(dirname "$0")/xdnd_drop.py" "$wid" "$@" || fail "the window refused the drop of $*"; }
# an idle player whose trace holds only what comes after its start
idle_player() {
  start_player "$1"
  sleep 0.5
  : >"$TAVIX_TEST_TRACE"
}

# --- the zero-filled file: on the command line, dropped, handed over ---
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

# --- a sheet of 2,000 files handed over: its tracks arrive and the first plays ---
dir=$(make_player_dir cue)
ini_with "$dir" "add_to_list=1"
idle_player "$dir"
"$dir/tavix" "$media/cue/big.cue"
wait_for 120 grep -qF "Play $media/cue/part00000.wav|0|20*Big" "$TAVIX_TEST_TRACE" || fail "the sheet's first track did not play"
live_throughout "the sheet of 2,000 files"
close_player
rows=$(grep -c "^$media/cue/part[0-9]*\.wav|0|20\*Big" "$dir"/playlists/*.m3u8)
[ "$rows" = 2000 ] || fail "the sheet's list holds $rows tracks, not 2000"
pass "a CUE sheet of 2,000 files: 2,000 tracks, the window live"

# --- a list of 300,000 lines handed over: it loads and its first entry plays ---
dir=$(make_player_dir list)
idle_player "$dir"
"$dir/tavix" "$media/list/long.m3u"
wait_for 120 grep -qxF "Play $media/folder/track000000.wav" "$TAVIX_TEST_TRACE" || fail "the long list's first entry did not play"
live_throughout "the list of 300,000 lines"
kill -9 "$player"
pass "a list of 300,000 lines plays while the window stays live"

# --- a folder of 100,000 files dropped on an empty player: its rows arrive, the first plays ---
dir=$(make_player_dir folder)
ini_with "$dir" "add_to_list=1"
idle_player "$dir"
drop "$media/folder"
wait_for 120 grep -qxF "Play $media/folder/track000000.wav" "$TAVIX_TEST_TRACE" || fail "the dropped folder's first file did not play"
live_throughout "the dropped folder of 100,000 files"
close_player
rows=$(grep -c "^$media/folder/track[0-9]*\.wav" "$dir/playlists/folder.m3u8")
[ "$rows" = 100000 ] || fail "the folder's list holds $rows files, not 100000"
pass "a dropped folder of 100,000 files: every file listed, the window live"
