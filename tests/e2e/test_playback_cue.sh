#!/bin/bash
# A CUE track reference plays only its span: of one file holding three 2-second tones, the second
# track is heard (660 Hz) for its length and the player stops at its end (the handed-over list is
# the player's own from then on, so the player stays).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/playback_lib.sh"

dir=$(make_player_dir cue)
export TAVIX_TEST_TRACE=$E2E_TMP/trace.txt
for f in 440 660 880; do sox -n -r 44100 -c 2 "$E2E_TMP/p$f.wav" synth 2 sine $f gain -6 || fail "sox"; done
sox "$E2E_TMP/p440.wav" "$E2E_TMP/p660.wav" "$E2E_TMP/p880.wav" "$E2E_TMP/album.wav" || fail "sox concat"
printf '#EXTM3U\n%s|20|40*Track 2\n' "$E2E_TMP/album.wav" >"$E2E_TMP/track2.m3u8"

start_idle_player "$dir"
pid=$PLAYER_PID
record_start "$E2E_TMP/rec.raw"
"$dir/tavix" "$E2E_TMP/track2.m3u8" || fail "hand-over failed"
wait_for 10 grep -q "^Play " "$TAVIX_TEST_TRACE" || fail "no play: $(cat "$TAVIX_TEST_TRACE")"
wait_for 8 grep -q "^End " "$TAVIX_TEST_TRACE" || fail "the track did not end: $(cat "$TAVIX_TEST_TRACE")"
sleep 0.5
[ "$(grep -c '^Play ' "$TAVIX_TEST_TRACE")" -eq 1 ] || fail "the player did not stop at the track's end"
record_stop
f=$(dominant_freq "$E2E_TMP/rec.raw" 0.3 1)
check_freq "$f" 660 || fail "recorded $f Hz, wanted the second track's 660"
secs=$(heard_seconds "$E2E_TMP/rec.raw")
within "$secs" 1.6 2.3 || fail "the span's length is wrong: heard $secs s"
pass "only the track's span is heard"

# the list keeps the track's own length: a span of exactly 2 s is written as 2 seconds, not 1
kill -TERM "$pid"
wait_for 10 bash -c "! kill -0 $pid 2>/dev/null" || fail "the player did not close"
list=$(ls "$dir/playlists/"*.m3u8 2>/dev/null | head -1)
[ -n "$list" ] || fail "the handed-over list was not kept in playlists/"
grep -q $'^#EXTINF:2,' "$list" || fail "the 2-second track is stored as: $(grep '^#EXTINF' "$list")"
pass "the track's length is stored as its span's ($(grep '^#EXTINF' "$list" | tr -d '\r'))"
