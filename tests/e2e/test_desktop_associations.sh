#!/bin/bash
# File associations as the desktop's own tools see them, in private XDG folders where other.desktop
# holds audio/x-wav: the player's writer makes tavix.Wav.desktop the default that gio and xdg-mime
# name, desktop-file-validate has nothing to say about it, and gio open plays the file in the
# running player, also a copy of it under a folder named  a b"$`\%x ; the writer
# gives other.desktop back, and keeps a default another program took meanwhile; a default kept in the
# desktop's own list (xfce-mimeapps.list) comes back too.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/playback_lib.sh"
for t in gio xdg-mime desktop-file-validate; do command -v $t >/dev/null || fail "$t is not installed"; done

export TAVIX_TEST_TRACE=$E2E_TMP/trace.txt
export XDG_DATA_HOME=$E2E_TMP/data XDG_CONFIG_HOME=$E2E_TMP/config
apps=$XDG_DATA_HOME/applications
mkdir -p "$apps" "$XDG_CONFIG_HOME"
for other in other third; do
  printf '[Desktop Entry]\nType=Application\nName=%s\nExec=true %%f\nMimeType=audio/x-wav;\n' "$other" >"$apps/$other.desktop"
done
printf '[Default Applications]\naudio/x-wav=other.desktop;\n' >"$XDG_CONFIG_HOME/mimeapps.list"
assoc() { "$TAVIX_BIN/tavix-assoc" "$@"; }
wav_default_gio() { gio mime audio/x-wav 2>/dev/null | sed -n 's/^Default application for .*: //p'; }
one_player() { [ "$(pgrep -f "^$dir/tavix" | wc -l)" -eq 1 ]; }
default_is() { [ "$(wav_default_gio)" = "$1" ] && [ "$(xdg-mime query default audio/x-wav)" = "$1" ]; }

sox -n -r 44100 -c 2 "$E2E_TMP/tone.wav" synth 3 sine 440 gain -6 || fail "sox"
odd="$E2E_TMP/a b\"\$\`\\%x"
mkdir -p "$odd"
cp "$E2E_TMP/tone.wav" "$odd/"
dir=$(make_player_dir assoc)
: >"$TAVIX_TEST_TRACE"
start_idle_player "$dir"

assoc associate "$dir/tavix" "Wav(wav)" || fail "the writer failed"
wait_for 3 default_is tavix.Wav.desktop || fail "gio names '$(wav_default_gio)', xdg-mime '$(xdg-mime query default audio/x-wav)'"
out=$(desktop-file-validate "$apps/tavix.Wav.desktop" 2>&1) && [ -z "$out" ] || fail "desktop-file-validate: $out"
pass "checking Wav makes tavix.Wav.desktop the default gio and xdg-mime name"
for file in "$E2E_TMP/tone.wav" "$odd/tone.wav"; do
  before=$(grep -c "^Play " "$TAVIX_TEST_TRACE")
  gio open "$file" || fail "gio open failed for $file"
  wait_for 10 bash -c "[ \$(grep -c '^Play ' '$TAVIX_TEST_TRACE') -gt $before ]" \
    || fail "gio open $file did not play in the running player: $(cat "$TAVIX_TEST_TRACE")"
  [ "$(grep "^Play " "$TAVIX_TEST_TRACE" | tail -1)" = "Play $file" ] \
    || fail "the running player played $(grep "^Play " "$TAVIX_TEST_TRACE" | tail -1), not $file"
  wait_for 5 one_player || fail "the second start stayed running: $(pgrep -af "^$dir/tavix")"
  pass "gio open plays $file in the running player"
done

assoc dissociate "$dir/tavix" "Wav(wav)" || fail "the writer failed"
wait_for 3 default_is other.desktop || fail "unchecking left '$(wav_default_gio)' as the default"
pass "unchecking gives other.desktop back"

assoc associate "$dir/tavix" "Wav(wav)" || fail "the writer failed"
gio mime audio/x-wav third.desktop >/dev/null || fail "gio mime could not set third.desktop"
assoc dissociate "$dir/tavix" "Wav(wav)" || fail "the writer failed"
default_is third.desktop || fail "unchecking took the default from third.desktop: '$(wav_default_gio)'"
pass "a default another program took is kept"

# Xfce's own list, which gio reads before mimeapps.list: its line goes while the type is ours and
# comes back on unchecking
export XDG_CURRENT_DESKTOP=XFCE
printf '[Default Applications]\naudio/x-wav=other.desktop;\n' >"$XDG_CONFIG_HOME/mimeapps.list"
printf '[Default Applications]\naudio/x-wav=third.desktop;\n' >"$XDG_CONFIG_HOME/xfce-mimeapps.list"
[ "$(wav_default_gio)" = third.desktop ] || fail "gio does not read xfce-mimeapps.list: '$(wav_default_gio)'"
assoc associate "$dir/tavix" "Wav(wav)" || fail "the writer failed"
[ "$(wav_default_gio)" = tavix.Wav.desktop ] || fail "with Xfce's list gio names '$(wav_default_gio)'"
assoc dissociate "$dir/tavix" "Wav(wav)" || fail "the writer failed"
[ "$(wav_default_gio)" = third.desktop ] || fail "unchecking left '$(wav_default_gio)', not Xfce's third.desktop"
grep -qx 'audio/x-wav=third.desktop;' "$XDG_CONFIG_HOME/xfce-mimeapps.list" \
  || fail "xfce-mimeapps.list did not get its line back: $(cat "$XDG_CONFIG_HOME/xfce-mimeapps.list")"
pass "the default kept in xfce-mimeapps.list comes back on unchecking"
kill "$PLAYER_PID" 2>/dev/null; wait "$PLAYER_PID" 2>/dev/null
echo "all association checks passed"
