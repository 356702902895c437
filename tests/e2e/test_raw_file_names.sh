#!/usr/bin/env bash
# File names that are not UTF-8 are kept as their bytes: a list naming such files plays them and a
# save writes their lines back byte for byte; the same names play from the command line and when
# handed over to the running player. A list written under a legacy code page still finds a file
# whose name is that text. In a folder so named, a CUE sheet so named plays the tracks of the file
# it names; a track's tags, its lyrics and the folder's cover are read; a rename writes its tags;
# a delete moves it to the trash under its own bytes.
source "$(dirname "$0")/lib.sh"

export TAVIX_TEST_TRACE=$E2E_TMP/trace
export XDG_DATA_HOME=$E2E_TMP/data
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

# 4. a CUE sheet, in a folder and under a name that are not UTF-8, naming such a file: its two tracks
# play (Right moves on to the second)
raw=$music/$'\xb8\xe8\xc7\xfa'   # "song" in Chinese, as GBK bytes
mkdir -p "$raw"
ffmpeg -v error -f lavfi -i "sine=frequency=440:duration=20" "$raw/$bad" || fail "ffmpeg"
sheet=$raw/$'sheet\xff.cue'
printf 'FILE "%s" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE "One"\r\n    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n    TITLE "Two"\r\n    INDEX 01 00:10:00\r\n' \
  "$bad" >"$sheet"
tracks_played() { [ "$(LC_ALL=C grep -a "^Play " "$TAVIX_TEST_TRACE" | LC_ALL=C grep -acF "Play $raw/$bad|")" -ge "$1" ]; }
dir=$(make_player_dir cue)
start_player "$dir" "$sheet"
wait_for 10 tracks_played 1 || fail "the sheet's first track did not play: $(LC_ALL=C grep -a '^Play\|^Missing' "$TAVIX_TEST_TRACE")"
xdotool windowactivate --sync "$wid" key --clearmodifiers Right
wait_for 10 tracks_played 2 || fail "the sheet's second track did not play: $(LC_ALL=C grep -a '^Play\|^Missing' "$TAVIX_TEST_TRACE")"
kill -TERM "$player"
wait_for 10 gone "$player" || fail "the player did not close"
pass "a CUE sheet so named, naming such a file, plays its tracks"

# 5. in that folder, a list of FLAC files: the first so named with its lyrics beside it and the
# folder's cover plays with its tags (told to the desktop), its lyrics and the cover; Shift+Delete
# moves it to the trash under its own bytes; a rename of the third, so named, writes its tags
# (mutagen reads them back); the exit's save names the renamed file in that folder
one=$raw/$'bad\xff\xfeone.flac' two=$raw/plain.flac three=$raw/$'\xb2\xe2\xca\xd4.flac'
for f in "$one|Ann|Alpha|Ardent" "$two|Dee|Delta|Dark" "$three|Bob|Beta|Bold"; do
  IFS='|' read -r path artist title album <<<"$f"
  sox -n -r 44100 -c 2 "$path" synth 30 sine 440 gain -12 || fail "sox"
  set_flac_tags "$path" artist="$artist" title="$title" album="$album"
done
printf '[00:00.20]First raw line\r\n[00:00.80]Second raw line\r\n' >"${one%.flac}.lrc"
convert -size 120x120 xc:red "$raw/cover.jpg" || fail "convert"
dir=$(make_player_dir tags)
mkdir -p "$dir/playlists"
printf '#EXTM3U\r\n%s\r\n%s\r\n%s\r\n' "$one" "$two" "$three" >"$dir/playlists/raw.m3u8"
ini_with "$dir" "m3u=raw.m3u8" "auto_play=1" "sort=0" "show_cover=1" "del_to_recycle=1"
start_player "$dir"
wait_for 10 played "$one" || fail "the first file did not play: $(LC_ALL=C grep -a '^Play\|^Missing' "$TAVIX_TEST_TRACE")"
# its tags as the desktop's media controls read them over the session bus
mpris=(--session --dest=org.mpris.MediaPlayer2.tavix /org/mpris/MediaPlayer2)
now_playing() {
  dbus-send --print-reply "${mpris[@]}" org.freedesktop.DBus.Properties.Get \
    string:org.mpris.MediaPlayer2.Player string:Metadata 2>/dev/null
}
tags_shown() { now_playing | grep -qF 'string "Ann"' && now_playing | grep -qF 'string "Alpha"'; }
wait_for 5 tags_shown || fail "the desktop is told no tags: $(now_playing | grep -a -A1 xesam)"
wait_for 5 env LC_ALL=C grep -qaF "Lyrics 0 ${one%.flac}.lrc" "$TAVIX_TEST_TRACE" \
  || fail "the lyrics beside it were not read: $(LC_ALL=C grep -a '^Lyrics' "$TAVIX_TEST_TRACE")"
wait_for 5 grep -qa '^LyricLine 1 ' "$TAVIX_TEST_TRACE" || fail "its second lyric line was not reached"
wait_for 5 grep -qa '^CoverShown 120x120' "$TAVIX_TEST_TRACE" \
  || fail "the folder's cover was not shown: $(LC_ALL=C grep -a '^Cover' "$TAVIX_TEST_TRACE")"
pass "such a track shows its tags, its lyrics and its folder's cover"

xdotool windowactivate --sync "$wid" key --clearmodifiers shift+Delete
wait_for 5 played "$two" || fail "the next row did not play: $(LC_ALL=C grep -a '^Play\|^Missing' "$TAVIX_TEST_TRACE")"
[ ! -e "$one" ] || fail "the file is still in its folder"
trashed=$XDG_DATA_HOME/Trash/files/$(basename "$one")
[ -f "$trashed" ] || fail "the trash holds no file of that name: $(ls "$XDG_DATA_HOME/Trash/files" 2>&1 | od -c | head)"
path_line=$(grep -a '^Path=' "$XDG_DATA_HOME/Trash/info/$(basename "$one").trashinfo")
[ "$("$E2E_PY" -c 'import sys, urllib.parse; sys.stdout.buffer.write(urllib.parse.unquote_to_bytes(sys.argv[1][5:]))' "$path_line")" = "$one" ] \
  || fail "the trash's record names another path: $path_line"
pass "Shift+Delete moves such a file to the trash under its own bytes"

# paused: however slowly the steps below go, the playing row does not run out and hand play to the
# row renamed next (the rename of a playing file waits until it stops)
xdotool windowactivate --sync "$wid" key --clearmodifiers space
wait_for 5 grep -qa '^Pause' "$TAVIX_TEST_TRACE" || fail "Space did not pause"
map_rows "$wid" 40 2
click_row 2
sleep 1
click_row 2
wait_for 5 grep -qa '^Rename open Bob - Beta' "$TAVIX_TEST_TRACE" \
  || fail "two slow clicks opened no editor with the tags: $(LC_ALL=C grep -a '^Rename' "$TAVIX_TEST_TRACE")"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "Cy - Gamma"
xdotool key --clearmodifiers Return
renamed="$raw/Cy - Gamma.flac"
wait_for 5 test -f "$renamed" || fail "no renamed file: $(ls "$raw" | od -c | head)"
[ ! -e "$three" ] || fail "the old name is still there"
[ "$(tag_of "$renamed" artist)|$(tag_of "$renamed" title)|$(tag_of "$renamed" album)" = "Cy|Gamma|Bold" ] \
  || fail "the tags read back: $(tag_of "$renamed" artist)|$(tag_of "$renamed" title)|$(tag_of "$renamed" album)"
pass "a rename of such a file writes its tags and renames it in its folder"

xdotool windowactivate --sync "$wid" key --clearmodifiers x
wait_for 10 gone "$player" || fail "the player did not exit"
lines=$(tr -d '\r' <"$dir/playlists/raw.m3u8")
for path in "$two" "$renamed"; do
  LC_ALL=C grep -qaxF "$path" <<<"$lines" || fail "the save lost a name's bytes: $(od -c <<<"$lines" | head -20)"
done
LC_ALL=C grep -qaF "$(basename "$one")" <<<"$lines" && fail "the list still names the deleted file"
pass "the exit's save names the renamed file in that folder"
