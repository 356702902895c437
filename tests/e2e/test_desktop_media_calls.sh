#!/bin/bash
# The media controls' calls answer at once and refuse nonsense, over the session bus: with an empty
# list nothing can be played, paused or stepped to, and Play and Next do nothing; OpenUri of a file
# that is no audio answers at once and its error box waits for the user, and a good file sent
# meanwhile plays once the box is answered; a Volume of NaN is refused (the bus, the sound and the settings file keep the old one);
# a Seek by the largest offset moves on to the next track instead of back to the start.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/playback_lib.sh"
command -v playerctl >/dev/null || fail "playerctl is not installed"

export TAVIX_TEST_TRACE=$E2E_TMP/trace.txt
tone_list 20 440 660
echo "no sound in here" >"$E2E_TMP/notes.txt"

mpris=(--session --dest=org.mpris.MediaPlayer2.tavix /org/mpris/MediaPlayer2)
get() {  # PROPERTY: its value as dbus-send prints it
  dbus-send --print-reply "${mpris[@]}" org.freedesktop.DBus.Properties.Get \
    string:org.mpris.MediaPlayer2.Player "string:$1" 2>/dev/null | sed -n 's/^ *variant *//p'
}
call() {  # METHOD ARGS...: the call with a reply, failing after 3 s
  dbus-send --print-reply --reply-timeout=3000 "${mpris[@]}" "org.mpris.MediaPlayer2.Player.$1" "${@:2}" >/dev/null
}
title_is() { xdotool search --name "^$1\$" >/dev/null 2>&1; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# --- an empty list: nothing to play, pause or step to ---
dir=$(make_player_dir media-calls)
ini_with "$dir" local_volume=1
: >"$TAVIX_TEST_TRACE"
start_idle_player "$dir"
pid=$PLAYER_PID
wait_for 5 bash -c "dbus-send --print-reply ${mpris[*]} org.freedesktop.DBus.Peer.Ping" || fail "the player is not on the bus"
for p in CanGoNext CanGoPrevious CanPlay CanPause; do
  [ "$(get $p)" = "boolean false" ] || fail "$p is '$(get $p)' with an empty list"
done
pass "with an empty list CanGoNext, CanGoPrevious, CanPlay and CanPause are false"
# and the calls they refuse do nothing: no dialog asks for files
call Play || fail "Play did not answer"
call Next || fail "Next did not answer"
call PlayPause || fail "PlayPause did not answer"
# a call sent after them has run: they have too
dbus-send --print-reply "${mpris[@]}" org.freedesktop.DBus.Properties.Set string:org.mpris.MediaPlayer2.Player \
  string:Shuffle variant:boolean:true >/dev/null || fail "Shuffle could not be set"
wait_for 5 bash -c "[ \"\$(dbus-send --print-reply ${mpris[*]} org.freedesktop.DBus.Properties.Get \
  string:org.mpris.MediaPlayer2.Player string:Shuffle 2>/dev/null | sed -n 's/^ *variant *//p')\" = 'boolean true' ]" \
  || fail "Shuffle is '$(get Shuffle)' after it was set"
asks_for_files() { xdotool search --onlyvisible --name "^Add Folder or URL" >/dev/null 2>&1; }
wait_for 2 asks_for_files && fail "Play or Next on the empty list opened \"Add Folder or URL\""
grep -q "^Play " "$TAVIX_TEST_TRACE" && fail "something played from the empty list: $(grep '^Play ' "$TAVIX_TEST_TRACE")"
dbus-send --print-reply "${mpris[@]}" org.freedesktop.DBus.Properties.Set string:org.mpris.MediaPlayer2.Player \
  string:Shuffle variant:boolean:false >/dev/null
pass "Play, Next and PlayPause on the empty list do nothing"

# --- a list plays: the flags follow ---
"$dir/tavix" "$E2E_TMP/tones.m3u8" || fail "hand-over failed"
wait_for 10 title_is "Tone 1" || fail "the first tone did not play: $(cat "$TAVIX_TEST_TRACE")"
wait_for 3 bash -c "[ \"\$(dbus-send --print-reply ${mpris[*]} org.freedesktop.DBus.Properties.Get \
  string:org.mpris.MediaPlayer2.Player string:CanPause 2>/dev/null | sed -n 's/^ *variant *//p')\" = 'boolean true' ]" \
  || fail "CanPause is '$(get CanPause)' while a track plays"
for p in CanGoNext CanPlay; do
  [ "$(get $p)" = "boolean true" ] || fail "$p is '$(get $p)' while a list plays"
done
pass "while a list plays CanGoNext, CanPlay and CanPause are true"

# --- Volume NaN is refused ---
[ "$(get Volume)" = "double 1" ] || fail "the volume starts at '$(get Volume)', not 1"
dbus-send --print-reply "${mpris[@]}" org.freedesktop.DBus.Properties.Set string:org.mpris.MediaPlayer2.Player \
  string:Volume variant:double:nan >/dev/null 2>&1
# the bus publishes the volume within a second: a NaN taken would show by then
volume_is_nan() { get Volume | grep -qi nan; }
wait_for 2 volume_is_nan && fail "the bus publishes Volume $(get Volume) after a NaN"
record_start "$E2E_TMP/volume.raw"; sleep 1; record_stop
[ "$(rms "$E2E_TMP/volume.raw" 0.3 0.5)" -gt 1000 ] || fail "the sink is silent after Volume NaN"
kill "$pid"; wait "$pid" 2>/dev/null
stored=$(ini_text "$dir/tavix.ini" | grep '^local_volume_value=' | cut -d= -f2)
case "$stored" in *[Nn][Aa][Nn]*) fail "local_volume_value is '$stored' after Volume NaN" ;; esac
pass "Volume NaN is refused: the old volume is published, heard and stored ($stored)"

# --- Seek by the largest offset moves on ---
start_player "$dir"
pid=$player
"$dir/tavix" "$E2E_TMP/tones.m3u8" || fail "hand-over failed"
wait_for 10 title_is "Tone 1" || fail "the first tone did not play again"
call Seek int64:9223372036854775807 || fail "Seek did not answer"
wait_for 5 title_is "Tone 2" || fail "Seek by the largest offset did not move on: $(grep -E '^(Seek|Play)' "$TAVIX_TEST_TRACE")"
grep -q "^Seek 0$" "$TAVIX_TEST_TRACE" && fail "Seek by the largest offset went back to the start"
pass "Seek by the largest offset moves on to the next track"

# --- OpenUri of a file that is no audio answers at once; a good file waits for the box ---
start=$(now_ms)
call OpenUri "string:file://$E2E_TMP/notes.txt" || fail "OpenUri of a text file did not answer within 3 s"
took=$(( $(now_ms) - start ))
[ "$took" -lt 2000 ] || fail "OpenUri answered after $took ms"
wait_for 10 grep -q "^Box " "$TAVIX_TEST_TRACE" || fail "no error box for the text file: $(cat "$TAVIX_TEST_TRACE")"
call OpenUri "string:file://$music/Tone 1.wav" || fail "OpenUri while a box is open did not answer"
sleep 1
[ "$(grep -c "^Message " "$TAVIX_TEST_TRACE")" -eq 1 ] || fail "a second error while the box is open: $(grep "^Message " "$TAVIX_TEST_TRACE")"
title=$(grep -m1 "^Box " "$TAVIX_TEST_TRACE" | cut -c5-)
box=$(xdotool search --sync --onlyvisible --name "^$title\$" | tail -1)
xdotool windowactivate --sync "$box" key Return || fail "could not answer the box '$title'"
wait_for 10 grep -qxF "Play $music/Tone 1.wav" "$TAVIX_TEST_TRACE" \
  || fail "the good file did not play once the box was answered: $(cat "$TAVIX_TEST_TRACE")"
[ "$(grep -c "^Message " "$TAVIX_TEST_TRACE")" -eq 1 ] || fail "the good file was reported: $(grep "^Message " "$TAVIX_TEST_TRACE")"
# once it has played for a second, it has started once
position_past_a_second() { [ "$(get Position | awk '{print $2}')" -gt 1000000 ] 2>/dev/null; }
wait_for 10 position_past_a_second || fail "the good file does not play on: Position $(get Position)"
plays_after_box=$(awk -v play="Play $music/Tone 1.wav" '/^Box /{box=1} box && $0 == play' "$TAVIX_TEST_TRACE" | wc -l)
[ "$plays_after_box" -eq 1 ] \
  || fail "the good file started $plays_after_box times after the box: $(grep -E '^(Play|Box|OpenExternalFile) ' "$TAVIX_TEST_TRACE")"
pass "OpenUri answers at once ($took ms); the good file sent meanwhile plays once, after the box"
kill "$pid"; wait "$pid" 2>/dev/null
echo "all media call checks passed"
