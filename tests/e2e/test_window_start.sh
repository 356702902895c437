#!/bin/bash
# Starts of the whole player: a list named on the command line is copied in and plays in order on the
# null sink; the next start plays the stored list's selected row (auto play); a file name that does
# not exist starts the player normally with no message; a second start with an outside .m3u leaves
# that file as it was and makes its copy in "playlists/" the current list.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/playback_lib.sh"

dir=$(make_player_dir start)
export TAVIX_TEST_TRACE=$E2E_TMP/trace.txt
for f in 440 660 880; do
  sox -n -r 44100 -c 2 "$E2E_TMP/Tone $f.wav" synth 2 sine $f gain -6 || fail "sox"
done
printf '#EXTM3U\n%s\n%s\n%s\n' "$E2E_TMP/Tone 440.wav" "$E2E_TMP/Tone 660.wav" "$E2E_TMP/Tone 880.wav" >"$E2E_TMP/three.m3u8"

player_window() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -1; }
has_window() { [ -n "$(player_window "$1")" ]; }
# close PID: Alt+F4 through the window manager, as a user closes it (the settings are saved)
close_player() {
  local win
  win=$(player_window "$1")
  [ -n "$win" ] && xdotool windowactivate --sync "$win" key --clearmodifiers alt+F4 2>/dev/null
  wait_for 10 bash -c "! kill -0 $1 2>/dev/null" || fail "the player did not close"
}
start_player() {
  "$dir/tavix" "$@" >>"$E2E_TMP/out.log" 2>&1 &
  PLAYER_PID=$!; E2E_PIDS+=($PLAYER_PID)
  wait_for 10 grep -q "^Started" "$TAVIX_TEST_TRACE" || fail "the player did not start"
  wait_for 10 has_window $PLAYER_PID || fail "no window"
}

# 1. a list on the command line
record_start "$E2E_TMP/rec.raw"
: >"$TAVIX_TEST_TRACE"
start_player "$E2E_TMP/three.m3u8"
wait_for 12 grep -q "^Play .*Tone 880.wav" "$TAVIX_TEST_TRACE" || fail "the list did not play through: $(cat "$TAVIX_TEST_TRACE")"
sleep 2.3
record_stop
order=$(sed -n 's/^Play .*Tone \([0-9]*\)\.wav$/\1/p' "$TAVIX_TEST_TRACE" | tr '\n' ' ')
[ "$order" = "440 660 880 " ] || fail "played '$order', not the list in order"
for k in 0 1 2; do
  want=$(echo "440 660 880" | cut -d' ' -f$((k + 1)))
  f=$(dominant_freq "$E2E_TMP/rec.raw" "$(echo "$k * 2 + 0.5" | bc)" 1)
  check_freq "$f" "$want" || fail "entry $((k + 1)): recorded $f Hz, wanted $want"
done
[ -f "$dir/playlists/three.m3u8" ] || fail "the list was not copied into playlists/"
pass "a list on the command line is copied in and plays in order"
close_player $PLAYER_PID

# 2. auto play of the stored list
: >"$TAVIX_TEST_TRACE"
start_player
wait_for 5 grep -q "^Play .*Tone 440.wav" "$TAVIX_TEST_TRACE" || fail "auto play did not start the selected row: $(cat "$TAVIX_TEST_TRACE")"
pass "a start plays the stored list's selected row"
close_player $PLAYER_PID

# 3. a missing file on the command line
: >"$TAVIX_TEST_TRACE"
start_player "$E2E_TMP/no such file.wav"
sleep 1.5
kill -0 $PLAYER_PID 2>/dev/null || fail "the player ended"
grep -q "^Message" "$TAVIX_TEST_TRACE" && fail "a message was shown: $(grep '^Message' "$TAVIX_TEST_TRACE")"
grep -q "OpenExternalFile\|no such file" "$TAVIX_TEST_TRACE" && fail "the missing file was opened"
pass "a missing file on the command line starts the player normally"

# 4. a second start with an outside .m3u, while the first one plays
sox -n -r 44100 -c 2 "$E2E_TMP/Other.wav" synth 2 sine 550 gain -6 || fail "sox"
printf '#EXTM3U\r\n#EXTINF:2,Other\r\n%s\r\n' "$E2E_TMP/Other.wav" >"$E2E_TMP/outside.m3u"
cp "$E2E_TMP/outside.m3u" "$E2E_TMP/outside.orig"
"$dir/tavix" "$E2E_TMP/outside.m3u" || fail "hand-over failed"
wait_for 5 grep -q "^Play .*Other.wav" "$TAVIX_TEST_TRACE" || fail "the handed-over list did not play: $(cat "$TAVIX_TEST_TRACE")"
[ -f "$dir/playlists/outside.m3u8" ] || fail "no copy in playlists/: $(ls "$dir/playlists")"
close_player $PLAYER_PID
cmp "$E2E_TMP/outside.m3u" "$E2E_TMP/outside.orig" || fail "the outside list was rewritten"
current=$(ini_text "$dir/tavix.ini" | sed -n 's/^m3u=//p')
[ "$current" = outside.m3u8 ] || fail "the current list is '$current', not the copy"
pass "a handed-over .m3u stays byte-identical and its copy is the current list"

# 5. a long list from another program on the command line: names relative to its own folder, no
# header. Its first entry sounds, its copy holds every entry as a full path, the outside file keeps
# its bytes; the same list given again becomes a second copy of its own, whole as well.
album=$E2E_TMP/album
mkdir -p "$album"
long_entries=2000
# the first entry lasts until the player is closed: the next start's stored entry is still the first
sox -n -r 44100 -c 2 "$E2E_TMP/Long 660.wav" synth 30 sine 660 gain -6 || fail "sox"
# (made in one process: two thousand forks of ln take half a minute on a busy machine)
python3 - "$album" "$E2E_TMP" "$long_entries" <<'PY' || fail "the album's links"
import os, sys
album, tmp, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
with open(os.path.join(album, 'long.m3u'), 'w') as f:
    for i in range(n):
        tone = 'Long 660' if i == 0 else 'Tone 880' if i == 7 else 'Tone 440'
        os.symlink(os.path.join(tmp, tone + '.wav'), os.path.join(album, 't%04d.wav' % i))
        f.write('t%04d.wav\n' % i)
PY
cp "$album/long.m3u" "$E2E_TMP/long.orig"
# full_entries FILE: the lines of FILE that name an album track by its full path
full_entries() { tr -d '\r' <"$1" | grep -c "^$album/t[0-9]\{4\}\.wav\$"; }
# sounds_first FREQ WHAT: the start's first sound is the tone FREQ
sounds_first() {
  local f
  f=$(dominant_freq "$E2E_TMP/rec.raw" 0 1)
  check_freq "$f" "$1" || fail "$2: the first sound is $f Hz, not $1 Hz: $(cat "$TAVIX_TEST_TRACE")"
}
for copy in long long2; do
  record_start "$E2E_TMP/rec.raw"
  : >"$TAVIX_TEST_TRACE"
  start_player "$album/long.m3u"
  wait_for 15 grep -q "^Play $album/t0000.wav" "$TAVIX_TEST_TRACE" || fail "$copy: the list's first entry did not play: $(cat "$TAVIX_TEST_TRACE")"
  wait_for 10 heard_for "$E2E_TMP/rec.raw" 1 || fail "$copy: no second of sound was recorded"
  record_stop
  sounds_first 660 "$copy"
  close_player $PLAYER_PID
  cmp -s "$album/long.m3u" "$E2E_TMP/long.orig" || fail "the outside list was rewritten"
  [ "$(full_entries "$dir/playlists/$copy.m3u8")" = $long_entries ] ||
    fail "$copy.m3u8 holds $(full_entries "$dir/playlists/$copy.m3u8") of the $long_entries entries"
  current=$(ini_text "$dir/tavix.ini" | sed -n 's/^m3u=//p')
  [ "$current" = $copy.m3u8 ] || fail "the current list is '$current', not $copy.m3u8"
done
pass "a long list on the command line plays its first entry and each start's copy holds every entry"

# 6. the player's own list named on the command line starts at its stored entry (from its beginning:
# the stored position was the first entry's)
mapfile -t stored < <(ini_text "$dir/tavix.ini" | grep -v '^\[main\]$' |
  sed 's/^last_song=.*/last_song=7/; s/^play_position=.*/play_position=0/')
ini_with "$dir" "${stored[@]}"
cp "$dir/playlists/long2.m3u8" "$E2E_TMP/long2.before"
record_start "$E2E_TMP/rec.raw"
: >"$TAVIX_TEST_TRACE"
start_player "$dir/playlists/long2.m3u8"
wait_for 15 grep -q "^Play $album/t0007.wav" "$TAVIX_TEST_TRACE" || fail "the stored entry did not play: $(cat "$TAVIX_TEST_TRACE")"
# opened as soon as the list was read, and the window took that sound over
grep -q "^Adopt $album/t0007.wav" "$TAVIX_TEST_TRACE" || fail "the window opened the stored entry again: $(cat "$TAVIX_TEST_TRACE")"
wait_for 10 heard_for "$E2E_TMP/rec.raw" 1 || fail "the stored entry: no second of sound was recorded"
record_stop
sounds_first 880 "the stored entry"
close_player $PLAYER_PID
# the played entry's length is learnt; every entry stays, in its place
diff <(grep -v '^#' "$E2E_TMP/long2.before") <(grep -v '^#' "$dir/playlists/long2.m3u8") >/dev/null ||
  fail "the list's entries changed"
[ ! -e "$dir/playlists/long3.m3u8" ] || fail "a list of the playlists folder was copied again"
pass "the player's own list on the command line starts at its stored entry and keeps its entries"
