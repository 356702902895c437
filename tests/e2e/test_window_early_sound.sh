#!/bin/bash
# A file on the command line sounds before the window is built, and the window takes that sound over:
# one stream, heard once from its start to its end, with the title, the list entry and the position
# following it, also when it joins a stored list (from its own start, not from the position saved for
# the list's entry). Stored settings the early start does not take (the equaliser, a start in the tray)
# leave the start to the window, which then plays the file itself, once. A later start still hands
# its file over to the running player.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/playback_lib.sh"
command -v playerctl >/dev/null || fail "playerctl is not installed"

export TAVIX_TEST_TRACE=$E2E_TMP/trace.txt
# each file in a folder of its own: the player's list takes in the other files of a file's folder
mkdir -p "$E2E_TMP/wav" "$E2E_TMP/mp3" "$E2E_TMP/later"
# long enough that a loaded machine still finds it playing after the window has come up
sox -n -r 44100 -c 2 "$E2E_TMP/wav/Early Tone.wav" synth 6 sine 440 gain -6 || fail "sox"
sox -n -r 44100 -c 2 "$E2E_TMP/later/Later Tone.wav" synth 3 sine 660 gain -6 || fail "sox"
ffmpeg -loglevel error -y -i "$E2E_TMP/wav/Early Tone.wav" -b:a 192k "$E2E_TMP/mp3/Early Tone.mp3" || fail "ffmpeg"
title_is() { xdotool search --name "^$1\$" >/dev/null 2>&1; }
# streams of this player process on the sound server
player_streams() {
  pactl list sink-inputs 2>/dev/null | grep -c "application.process.id = \"$1\""
}
stop_player() { kill "$player" 2>/dev/null; wait "$player" 2>/dev/null; }

# 1. no settings: the early sound is adopted, for each format the early start takes
for f in "wav/Early Tone.wav" "mp3/Early Tone.mp3"; do
  dir=$(make_player_dir "early-${f##*.}")
  record_start "$E2E_TMP/rec.raw"
  start_player "$dir" "$E2E_TMP/$f"
  wait_for 5 grep -q "^Play $E2E_TMP/$f\$" "$TAVIX_TEST_TRACE" || fail "$f did not play: $(cat "$TAVIX_TEST_TRACE")"
  grep -q "^Adopt $E2E_TMP/$f\$" "$TAVIX_TEST_TRACE" || fail "$f: the window opened the file again: $(cat "$TAVIX_TEST_TRACE")"
  [ "$(grep -c '^Play ' "$TAVIX_TEST_TRACE")" = 1 ] || fail "$f: played more than once: $(cat "$TAVIX_TEST_TRACE")"
  wait_for 5 title_is "Early Tone" || fail "$f: the title does not follow the early sound"
  sleep 1.2
  [ "$(player_streams "$player")" = 1 ] || fail "$f: $(player_streams "$player") streams, not the one adopted"
  pos=$(playerctl -p tavix position 2>/dev/null)
  within "${pos:-0}" 0.8 5.9 || fail "$f: position '$pos' does not follow the sound that started early"
  wait_for 10 grep -q "^End " "$TAVIX_TEST_TRACE" || fail "$f: the window did not see the adopted sound end"
  sleep 0.3
  record_stop
  heard=$(heard_seconds "$E2E_TMP/rec.raw")
  within "$heard" 5.8 6.2 || fail "$f: heard for $heard s, not the 6 s tone once"
  check_freq "$(dominant_freq "$E2E_TMP/rec.raw" 0.5 1)" 440 || fail "$f: not the 440 Hz tone"
  stop_player
  pass "$f sounds before the window and the window takes it over: one stream, heard once"
done

# 2. a stored list with a saved position: the file joins the list and plays from its start (the
# position is the stored entry's), and the sound that started early is the one the window plays
dir=$(make_player_dir early-list)
mkdir -p "$dir/playlists" "$E2E_TMP/stored"
for n in One Two; do sox -n -r 44100 -c 2 "$E2E_TMP/stored/$n.wav" synth 3 sine 880 gain -6 || fail "sox"; done
printf '#EXTM3U\n%s\n%s\n' "$E2E_TMP/stored/One.wav" "$E2E_TMP/stored/Two.wav" >"$dir/playlists/stored.m3u8"
ini_with "$dir" m3u=stored.m3u8 save_position=1 play_position=15
record_start "$E2E_TMP/rec.raw"
start_player "$dir" "$E2E_TMP/wav/Early Tone.wav"
wait_for 5 grep -q "^Play $E2E_TMP/wav/Early Tone.wav\$" "$TAVIX_TEST_TRACE" || fail "stored list: the file did not play: $(cat "$TAVIX_TEST_TRACE")"
grep -q "^Adopt $E2E_TMP/wav/Early Tone.wav\$" "$TAVIX_TEST_TRACE" || fail "stored list: the early sound was not adopted: $(cat "$TAVIX_TEST_TRACE")"
sleep 1
[ "$(player_streams "$player")" = 1 ] || fail "stored list: $(player_streams "$player") streams, not the one adopted"
# heard whole: a start from the stored entry's 1.5 s would leave 4.5 s of it
wait_for 10 grep -q "^End " "$TAVIX_TEST_TRACE" || fail "stored list: the tone did not end"
record_stop
heard=$(heard_seconds "$E2E_TMP/rec.raw")
# the list plays on after it: only the lower bound tells
within "$heard" 5.7 7.0 || fail "stored list: heard for $heard s, not the whole 6 s tone from its start"
check_freq "$(dominant_freq "$E2E_TMP/rec.raw" 0.2 0.5)" 440 || fail "stored list: not the command-line file's tone"
stop_player
pass "with a stored list and position the command-line file joins it, plays from its start, and is adopted"

# 3. settings the early start does not take: the window plays the file itself, once
for setting in eq_on=1 minimized=2; do
  dir=$(make_player_dir "late-${setting%%=*}")
  ini_with "$dir" "$setting"
  record_start "$E2E_TMP/rec.raw"
  : >"$TAVIX_TEST_TRACE"
  "$dir/tavix" "$E2E_TMP/wav/Early Tone.wav" >>"$E2E_TMP/player.log" 2>&1 &  # in the tray: no window
  player=$!; E2E_PIDS+=($player)
  wait_for 5 grep -q "^Play $E2E_TMP/wav/Early Tone.wav\$" "$TAVIX_TEST_TRACE" || fail "$setting: the file did not play: $(cat "$TAVIX_TEST_TRACE")"
  grep -q "^Adopt" "$TAVIX_TEST_TRACE" && fail "$setting: an early sound was started"
  sleep 1
  [ "$(player_streams "$player")" = 1 ] || fail "$setting: $(player_streams "$player") streams, not one"
  wait_for 10 grep -q "^End " "$TAVIX_TEST_TRACE" || fail "$setting: the tone did not end"
  sleep 0.3
  record_stop
  heard=$(heard_seconds "$E2E_TMP/rec.raw")
  within "$heard" 5.8 6.2 || fail "$setting: heard for $heard s, not the 6 s tone once"
  stop_player
  pass "with $setting the window plays the file itself, once"
done

# 4. a later start hands its file over; it sounds only in the running player
dir=$(make_player_dir handover)
start_player "$dir" "$E2E_TMP/wav/Early Tone.wav"
wait_for 5 grep -q "^Adopt " "$TAVIX_TEST_TRACE" || fail "the first start was not early"
"$dir/tavix" "$E2E_TMP/later/Later Tone.wav" >>"$E2E_TMP/player.log" 2>&1 || fail "hand-over failed"
wait_for 5 grep -q "^Play $E2E_TMP/later/Later Tone.wav\$" "$TAVIX_TEST_TRACE" || fail "the handed-over file did not play: $(cat "$TAVIX_TEST_TRACE")"
[ "$(grep -c '^Adopt ' "$TAVIX_TEST_TRACE")" = 1 ] || fail "the later start's file was adopted as an early sound"
wait_for 3 title_is "Later Tone" || fail "the title did not follow the handed-over file"
[ "$(pactl list sink-inputs 2>/dev/null | grep -c 'application.name = "Tavix"')" = 1 ] || fail "more than the running player's stream"
stop_player
pass "a later start hands its file over and sounds only in the running player"

# 5. closed mid-track, started again without a file: the stored entry of the stored list sounds
# early from the stored position and the window takes that sound over. Heard at the user's end: a
# linear sweep (300 Hz + 150 Hz a second) tells by its pitch where in the file each 10 ms of the
# recording is: the first sound is the stored position, and no later stretch goes back or forth (the
# window seeking the adopted channel again would repeat what was heard).
dir=$(make_player_dir resume)
mkdir -p "$dir/playlists" "$E2E_TMP/resume"
sox -n -r 44100 -c 2 "$E2E_TMP/resume/First.wav" synth 1 sine 660 gain -6 || fail "sox"
sox -n -r 44100 -c 2 "$E2E_TMP/resume/Sweep.wav" synth 8 sine 300:1500 gain -6 || fail "sox"
printf '#EXTM3U\n%s\n%s\n' "$E2E_TMP/resume/First.wav" "$E2E_TMP/resume/Sweep.wav" >"$dir/playlists/resume.m3u8"
ini_with "$dir" m3u=resume.m3u8 last_song=1
played_past() {  # SECONDS: the player says (over MPRIS) it plays at least that far in
  within "$(playerctl -p tavix position 2>/dev/null || echo 0)" "$1" 1e9
}
start_player "$dir"
wait_for 5 grep -q "^Play $E2E_TMP/resume/Sweep.wav\$" "$TAVIX_TEST_TRACE" || fail "resume: the stored entry did not play: $(cat "$TAVIX_TEST_TRACE")"
wait_for 10 played_past 1.7 || fail "resume: the entry never played past 1.7 s"
xdotool windowactivate --sync "$wid" key --clearmodifiers alt+F4 2>/dev/null
wait_for 10 gone "$player" || fail "resume: the player did not close"
at=$(ini_text "$dir/tavix.ini" | sed -n 's/^play_position=//p')
[ "${at:-0}" -ge 17 ] || fail "resume: the position stored at the close is '$at' tenths"
record_start "$E2E_TMP/resume.raw"
start_player "$dir"
wait_for 5 grep -q "^Play $E2E_TMP/resume/Sweep.wav\$" "$TAVIX_TEST_TRACE" || fail "resume: the stored entry did not play again: $(cat "$TAVIX_TEST_TRACE")"
grep -q "^Adopt $E2E_TMP/resume/Sweep.wav\$" "$TAVIX_TEST_TRACE" || fail "resume: the window opened the entry itself: $(cat "$TAVIX_TEST_TRACE")"
wait_for 10 played_past "$(echo "$at / 10 + 1" | bc -l)" || fail "resume: the entry did not play on from $at tenths"
record_stop
[ "$(player_streams "$player")" = 1 ] || fail "resume: $(player_streams "$player") streams, not the one adopted"
stop_player
# where in the file the first sound is, and the widest step of any later 10 ms from that line, s
read -r from step < <(python3 - "$E2E_TMP/resume.raw" "$(dirname "$0")" <<'PY'
import struct, sys
sys.path.insert(0, sys.argv[2])
from audio_analyse import freq
d = open(sys.argv[1], 'rb').read(); n = len(d) // 4
left = [v / 32768 for v in struct.unpack('<%dh' % (n * 2), d[:n * 4])[0::2]]
onset = next(i for i, v in enumerate(left) if abs(v) > 0.05)
w = 441
places = []  # the file's second at the recording's onset, by each window's pitch
for i in range(onset + w, len(left) - w, w):
    seg = left[i:i + w]
    if max(map(abs, seg)) < 0.05:
        break
    places.append((freq(seg, 44100) - 300) / 150 - (i + w / 2 - onset) / 44100)
places.sort()
mid = places[len(places) // 2]
print('%.3f %.3f' % (mid, max(abs(p - mid) for p in places)))
PY
)
within "${from:-0}" "$(echo "$at / 10 - 0.05" | bc -l)" "$(echo "$at / 10 + 0.05" | bc -l)" ||
  fail "resume: the first sound is the file at $from s, not at the stored $at tenths"
within "$step" 0 0.03 || fail "resume: the sound leaves its line by $step s after it started"
pass "closed at $at tenths and started again: the early start sounds the stored entry from $from s, adopted, heard once"
