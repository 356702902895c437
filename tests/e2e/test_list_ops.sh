#!/usr/bin/env bash
# List operations of the whole program: a file opened from the command line starts its folder's
# list (written only with "Add new files to list" on), a folder named there is listed and plays, a
# handed-over playlist is copied into the player's own folder, Shift+Delete moves the playing file
# to the trash and the next one plays, and with the media library on the list follows its folder
# when the player is activated again.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/playback_lib.sh"

export XDG_DATA_HOME=$E2E_TMP/data
export TAVIX_TEST_TRACE=$E2E_TMP/trace
music=$E2E_TMP/music
mkdir -p "$music/Album"
for i in 1 2 3; do
  sox -n -r 44100 -c 2 "$music/Album/0$i.flac" synth 4 sine $((220 * (i + 1))) gain -6 || fail "sox"
done

close_player() {
  local pid=$1 wid
  wid=$(xdotool search --onlyvisible --pid "$pid" | head -1)
  [ -n "$wid" ] && xdotool windowactivate --sync "$wid" key --clearmodifiers alt+F4 2>/dev/null
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "the player did not close"
  wait "$pid" 2>/dev/null
}

# --- a file on the command line, "Add new files to list" on and off ---
for add in 1 0; do
  : >"$TAVIX_TEST_TRACE"
  dir=$(make_player_dir add$add)
  ini_with "$dir" "add_to_list=$add"
  "$dir/tavix" "$music/Album/01.flac" &
  pid=$!; E2E_PIDS+=($pid)
  wait_for 10 grep -qxF "Play $music/Album/01.flac" "$TAVIX_TEST_TRACE" || fail "01 did not play: $(cat "$TAVIX_TEST_TRACE")"
  sleep 1  # the first activation's refresh
  close_player $pid '^01$'
  list=$dir/playlists/Album.m3u8
  if [ $add = 1 ]; then
    [ -f "$list" ] || fail "no playlists/Album.m3u8 after closing: $(ls "$dir/playlists")"
    for i in 1 2 3; do
      grep -qF "$music/Album/0$i.flac" "$list" || fail "the list lacks 0$i: $(cat "$list")"
    done
    pass "add_to_list on: the activation added 02 and 03 and the list file holds the three"
  else
    [ ! -e "$list" ] || fail "add_to_list off wrote $list"
    pass "add_to_list off: no list file"
  fi
done

# --- a folder on the command line is added as a dropped one and its first file plays ---
: >"$TAVIX_TEST_TRACE"
dir=$(make_player_dir folder)
"$dir/tavix" "$music/Album" &
pid=$!; E2E_PIDS+=($pid)
wait_for 10 grep -qxF "Play $music/Album/01.flac" "$TAVIX_TEST_TRACE" || fail "the folder's 01 did not play: $(cat "$TAVIX_TEST_TRACE")"
close_player $pid
list=$dir/playlists/Album.m3u8
for i in 1 2 3; do
  grep -qF "$music/Album/0$i.flac" "$list" 2>/dev/null || fail "the folder's list lacks 0$i: $(ls "$dir/playlists"; cat "$list")"
done
pass "a folder on the command line is listed and its first file plays"

# --- a second start hands over an outside playlist: a byte-identical copy becomes current ---
: >"$TAVIX_TEST_TRACE"
dir=$(make_player_dir handover)
ini_with "$dir" "del_to_recycle=1"
# (captions in file order: "Sort", on by default, orders a list that does not say it is sorted)
printf '#EXTM3U\n#EXTINF:4,01\n%s\n%s\n%s\n' "$music/Album/01.flac" "$music/Album/02.flac" "$music/Album/03.flac" >"$E2E_TMP/Three.m3u"
cp "$E2E_TMP/Three.m3u" "$E2E_TMP/Three.orig"
start_idle_player "$dir"
pid=$PLAYER_PID
"$dir/tavix" "$E2E_TMP/Three.m3u" || fail "hand-over failed"
wait_for 10 grep -qxF "Play $music/Album/01.flac" "$TAVIX_TEST_TRACE" || fail "the handed-over list did not play"
cmp -s "$E2E_TMP/Three.m3u" "$E2E_TMP/Three.orig" || fail "the user's own playlist was written"
copy=$(grep -lF "$music/Album/01.flac" "$dir"/playlists/*.m3u8 | head -1)
[ -n "$copy" ] || fail "no copy in playlists/"
pass "the handed-over playlist is copied into playlists/ ($(basename "$copy")) and the original is unchanged"

# --- Shift+Delete on the playing, selected row with del_to_recycle on ---
sleep 1
wid=$(xdotool search --onlyvisible --pid "$pid" | head -1)
xdotool windowactivate --sync "$wid" key --clearmodifiers shift+Delete
wait_for 5 grep -qxF "Play $music/Album/02.flac" "$TAVIX_TEST_TRACE" || fail "the next row did not play: $(cat "$TAVIX_TEST_TRACE")"
record_start "$E2E_TMP/rec.raw"
sleep 1
record_stop
[ ! -e "$music/Album/01.flac" ] || fail "01.flac is still in its folder"
trashed=$(trash-list 2>/dev/null)
grep -qF "$music/Album/01.flac" <<<"$trashed" || fail "trash-list does not show 01.flac: $trashed"
f=$(dominant_freq "$E2E_TMP/rec.raw" 0.1 0.5)
check_freq "$f" 660 || fail "after the key the player sounds $f Hz, not the second tone's 660 Hz"
close_player $pid '^02$'
grep -qF "01.flac" "$copy" && fail "the list file still names the deleted file: $(cat "$copy")"
pass "Shift+Delete trashed the playing file (trash-list shows it), the next row played, the list lacks it"

# --- a list beside its music naming its files relatively, handed over by a second start ---
: >"$TAVIX_TEST_TRACE"
reldir=$(make_player_dir relative)
ini_with "$reldir" "sort=0"
printf '#EXTM3U\r\n#EXTINF:4,Two\r\n02.flac\r\n#EXTINF:4,Three\r\n03.flac\r\n' >"$music/Album/rel.m3u"
cp "$music/Album/rel.m3u" "$E2E_TMP/rel.orig"
start_idle_player "$reldir"
relpid=$PLAYER_PID
"$reldir/tavix" "$music/Album/rel.m3u" || fail "hand-over failed"
wait_for 10 grep -qxF "Play $music/Album/02.flac" "$TAVIX_TEST_TRACE" || fail "the relative list did not play: $(cat "$TAVIX_TEST_TRACE")"
grep -q "^Message" "$TAVIX_TEST_TRACE" && fail "a message was shown: $(grep "^Message" "$TAVIX_TEST_TRACE")"
close_player $relpid '^Two$'
cmp -s "$music/Album/rel.m3u" "$E2E_TMP/rel.orig" || fail "the user's own list was written"
relcopy=$(grep -lF "$music/Album/03.flac" "$reldir"/playlists/*.m3u8 | head -1)
[ -n "$relcopy" ] || fail "the copy in playlists/ lost its entries: $(cat "$reldir"/playlists/*.m3u8)"
pass "a relative list beside its music plays when handed over, and its copy ($(basename "$relcopy")) names both files"

# --- media library: the list follows its folder on the next activation ---
mkdir -p "$music/Lib"
for n in a b; do sox -n -r 44100 -c 2 "$music/Lib/$n.flac" synth 10 sine 440 || fail "sox"; done
: >"$TAVIX_TEST_TRACE"
dir=$(make_player_dir medialib)
ini_with "$dir" "media_lib=1" "dir_list=1" "include_subdir=1" "add_to_list=1"
"$dir/tavix" "$music/Lib/a.flac" &
pid=$!; E2E_PIDS+=($pid)
wait_for 10 grep -qxF "Play $music/Lib/a.flac" "$TAVIX_TEST_TRACE" || fail "a.flac did not play"
sleep 1
cp "$music/Album/03.flac" "$music/Lib/c.flac"
rm "$music/Lib/b.flac"
xmessage -name other "another window" &
E2E_PIDS+=($!)
wait_for 5 xdotool search --onlyvisible --name '^xmessage$' || wait_for 5 xdotool search --onlyvisible --class xmessage \
  || fail "no xmessage window"
xdotool windowactivate --sync "$(xdotool search --onlyvisible --class xmessage | head -1)" 2>/dev/null
sleep 0.5
xdotool windowactivate --sync "$(xdotool search --onlyvisible --pid "$pid" | head -1)"
sleep 1
close_player $pid '^a$'
list=$dir/playlists/Lib.m3u8
[ -f "$list" ] || fail "no playlists/Lib.m3u8"
grep -qF "$music/Lib/c.flac" "$list" || fail "the list did not gain c.flac: $(cat "$list")"
grep -qF "$music/Lib/b.flac" "$list" && fail "the list still names b.flac: $(cat "$list")"
pass "media library: the list gained the copied file and lost the removed one on activation"

# --- media library: what changed on disk while the player was closed is there at the next start ---
rm "$music/Lib/c.flac"
cp "$music/Album/02.flac" "$music/Lib/d.flac"
: >"$TAVIX_TEST_TRACE"
"$dir/tavix" &
pid=$!; E2E_PIDS+=($pid)
wait_for 10 xdotool search --onlyvisible --pid "$pid" || fail "the player showed no window"
wait_for 10 grep -qF "$music/Lib/d.flac" "$list" || fail "the list did not gain d.flac at start: $(cat "$list")"
grep -qF "$music/Lib/c.flac" "$list" && fail "the list still names c.flac after the start: $(cat "$list")"
close_player $pid
pass "media library: the list gained and lost at start what changed while the player was closed"
