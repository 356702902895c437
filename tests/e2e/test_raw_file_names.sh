#!/usr/bin/env bash
# File names that are not UTF-8 are kept as their bytes: a list naming such files plays them and a
# save writes their lines back byte for byte; the same names play from the command line and when
# handed over to the running player. A list written under a legacy code page still finds a file
# whose name is that text.
source "$(dirname "$0")/lib.sh"

export TAVIX_TEST_TRACE=$E2E_TMP/trace
music=$E2E_TMP/music
mkdir -p "$music"
bad=$'bad\xff\xfename.wav'
gbk=$'\xb2\xe2\xca\xd4.wav'   # "test" in Chinese, as GBK bytes
for name in "$bad" "$gbk"; do
  ffmpeg -v error -f lavfi -i "sine=frequency=440:duration=30" -f wav "$music/$name" || fail "ffmpeg"
done
played() { LC_ALL=C grep -qaxF "Play $1" "$TAVIX_TEST_TRACE"; }

# 1. the list: both play (Right moves on), a rating changes the list, and the exit's save keeps both
# lines' bytes
dir=$(make_player_dir list)
mkdir -p "$dir/playlists"
printf '#EXTM3U\r\n%s\r\n%s\r\n' "$music/$bad" "$music/$gbk" >"$dir/playlists/mine.m3u8"
ini_with "$dir" "m3u=mine.m3u8" "auto_play=1"
start_player "$dir"
wait_for 10 played "$music/$bad" || fail "the list's first entry did not play: $(LC_ALL=C grep -a '^Play' "$TAVIX_TEST_TRACE")"
xdotool windowactivate --sync "$wid" key --clearmodifiers Right
wait_for 10 played "$music/$gbk" || fail "the list's second entry did not play: $(LC_ALL=C grep -a '^Play' "$TAVIX_TEST_TRACE")"
xdotool windowactivate --sync "$wid" key --clearmodifiers 3
xdotool windowactivate --sync "$wid" key --clearmodifiers x
wait_for 10 bash -c "! kill -0 $player 2>/dev/null" || fail "the player did not exit"
lines=$(tr -d '\r' <"$dir/playlists/mine.m3u8")
for name in "$bad" "$gbk"; do
  LC_ALL=C grep -qaxF "$music/$name" <<<"$lines" || fail "the save changed a name's bytes: $(od -c <<<"$lines" | head -20)"
done
LC_ALL=C grep -qa '^#EXTINF:.*3\*' <<<"$lines" || fail "the rating was not saved: $lines"
pass "a list naming files by bytes that are not UTF-8 plays them and saves them back unchanged"

# 2. the command line, then a hand-over to that player
dir=$(make_player_dir args)
start_player "$dir" "$music/$bad"
wait_for 10 played "$music/$bad" || fail "the command line's file did not play"
timeout 10 "$dir/tavix" "$music/$gbk" || fail "the hand-over failed"
wait_for 10 played "$music/$gbk" || fail "the handed-over file did not play: $(LC_ALL=C grep -a '^Play\|^OpenExternal' "$TAVIX_TEST_TRACE")"
kill -TERM "$player"
wait_for 10 bash -c "! kill -0 $player 2>/dev/null" || fail "the player did not close"
pass "such names play from the command line and handed over"

# 3. a list in a legacy code page (GBK) naming a file whose name is that text in UTF-8
song=$'\xe6\xad\x8c\xe6\x9b\xb2.wav'         # "song" in Chinese, UTF-8
song_gbk=$'\xb8\xe8\xc7\xfa.wav'              # the same in GBK
ffmpeg -v error -f lavfi -i "sine=frequency=550:duration=30" "$music/$song" || fail "ffmpeg"
dir=$(make_player_dir legacy)
mkdir -p "$dir/playlists"
printf '#EXTM3U\r\n%s\r\n' "$music/$song_gbk" >"$dir/playlists/old.m3u8"
ini_with "$dir" "m3u=old.m3u8" "auto_play=1"
LANG=zh_CN.UTF-8 start_player "$dir"
wait_for 10 played "$music/$song" || fail "the legacy list's entry did not play: $(LC_ALL=C grep -a '^Play' "$TAVIX_TEST_TRACE")"
kill -TERM "$player"
wait_for 10 bash -c "! kill -0 $player 2>/dev/null" || fail "the player did not close"
pass "a list in a legacy code page still finds the file its text names"
