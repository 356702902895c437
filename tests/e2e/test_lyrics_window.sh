#!/bin/bash
# The lyric lines of a track follow its position: "Song.lrc" beside a tagged "Song.flac" (lines at 1.0,
# 3.5 and 5.0 s) is traced at positions 11, 36 and 51 tenths; then, with the test build's search plug-in
# in plugins/ and downloads on, a track without lyrics gets them downloaded and shown; the same
# plug-in where another user could have written it is not loaded.
. "$(dirname "$0")/lib.sh"

plugin=$TAVIX_BINARY_DIR/test-plugins/versefind/Versefind.so
[ -f "$plugin" ] || fail "the fake search plug-in was not built: $plugin"
export TAVIX_TEST_TRACE=$E2E_TMP/trace.txt

# line_at N: the position (tenths) at which lyric line N became current, from the trace
line_at() { sed -n "s/^LyricLine $1 at \([0-9]*\).*/\1/p" "$TAVIX_TEST_TRACE" | head -1; }
near() { [ -n "$1" ] && [ "$1" -ge $(($2 - 1)) ] && [ "$1" -le $(($2 + 1)) ]; }

# --- an .lrc beside the file ---
dir=$(make_player_dir lyrics)
music=$E2E_TMP/music
mkdir -p "$music"
ffmpeg -v error -f lavfi -i "sine=frequency=440:duration=6" -metadata artist=Tester -metadata title=Song \
  "$music/Song.flac" || fail "ffmpeg"
printf '[ti:Song]\r\n[00:01.00]One\r\n[00:03.50]Two\r\n[00:05.00]Three\r\n' >"$music/Song.lrc"
"$dir/tavix" "$music/Song.flac" >"$E2E_TMP/out.log" 2>&1 &
pid=$!; E2E_PIDS+=($pid)
wait_for 15 grep -q "^LyricLine 2 " "$TAVIX_TEST_TRACE" || fail "the third line was not reached: $(cat "$TAVIX_TEST_TRACE")"
grep -q "^Lyrics 0 $music/Song.lrc" "$TAVIX_TEST_TRACE" || fail "Song.lrc was not the lyrics read: $(grep '^Lyrics' "$TAVIX_TEST_TRACE")"
for k in "0 11" "1 36" "2 51"; do
  set -- $k
  near "$(line_at "$1")" "$2" || fail "line $1 became current at '$(line_at "$1")', not about $2: $(grep '^LyricLine' "$TAVIX_TEST_TRACE")"
done
titles=$(sed -n 's/^LyricLine [0-9]* at [0-9]* //p' "$TAVIX_TEST_TRACE" | tr '\n' '|')
[ "$titles" = "One..|Two..|Three.|" ] || fail "the title strip showed '$titles'"
kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
pass "the lines of Song.lrc follow the position in the title strip"

# --- downloaded by the plug-in ---
dir=$(make_player_dir lyrics-download)
mkdir -p "$dir/plugins"
cp "$plugin" "$dir/plugins/Versefind.so"
printf '[main]\r\ndownload_lrc=1\r\n' >"$dir/tavix.ini"
export TAVIX_VERSEFIND_LOG=$E2E_TMP/versefind.log
: >"$TAVIX_TEST_TRACE"
ffmpeg -v error -f lavfi -i "sine=frequency=660:duration=4" -metadata artist=Tester -metadata title=Other \
  "$music/Other.flac" || fail "ffmpeg"
"$dir/tavix" "$music/Other.flac" >"$E2E_TMP/out2.log" 2>&1 &
pid=$!; E2E_PIDS+=($pid)
wait_for 15 grep -q "^LyricLine 1 " "$TAVIX_TEST_TRACE" || fail "the downloaded lines were not followed: $(cat "$TAVIX_TEST_TRACE")"
head -1 "$TAVIX_VERSEFIND_LOG" | grep -q "^LRC .*|$dir/plugins/lyrics|0$" || fail "the plug-in's log: $(cat "$TAVIX_VERSEFIND_LOG")"
near "$(line_at 0)" 5 || fail "the first downloaded line (0.5 s) became current at '$(line_at 0)'"
kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
pass "lyrics downloaded through the search plug-in are shown"

# --- a search plug-in anyone may have written is not loaded ---
# The same plug-in, world-writable in a world-writable plugins/: as with a visualisation plug-in so
# placed, the player does not run it (another user could have put code there).
dir=$(make_player_dir lyrics-open-plugin)
mkdir -p "$dir/plugins"
cp "$plugin" "$dir/plugins/Versefind.so"
chmod 777 "$dir/plugins" "$dir/plugins/Versefind.so"
printf '[main]\r\ndownload_lrc=1\r\n' >"$dir/tavix.ini"
rm -f "$TAVIX_VERSEFIND_LOG"
: >"$TAVIX_TEST_TRACE"
"$dir/tavix" "$music/Other.flac" >"$E2E_TMP/out3.log" 2>&1 &
pid=$!; E2E_PIDS+=($pid)
wait_for 15 grep -q "^Lyrics " "$TAVIX_TEST_TRACE" || fail "the lyrics were not looked for: $(cat "$TAVIX_TEST_TRACE")"
kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
[ ! -s "$TAVIX_VERSEFIND_LOG" ] || fail "a world-writable search plug-in ran: $(cat "$TAVIX_VERSEFIND_LOG")"
! grep -q "^LyricLine" "$TAVIX_TEST_TRACE" || fail "lyrics came from a world-writable search plug-in"
pass "a world-writable search plug-in in a world-writable folder is not loaded"
