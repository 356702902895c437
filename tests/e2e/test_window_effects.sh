#!/bin/bash
# Stored effect keys in the whole player: with mda.Detune chosen and started, playing a file maps
# "VST Config" with the program row and four parameter rows, and the tone still plays on the null sink.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/playback_lib.sh"

[ -d /usr/lib/lv2/mda.lv2 ] || fail "mda-lv2 is not installed (scripts/deps.sh)"
dir=$(make_player_dir effects)
mkdir -p "$dir/plugins/vst"
ln -s /usr/lib/lv2/mda.lv2 "$dir/plugins/vst/mda.lv2"
printf '[main]\r\nvst_enabled=1\r\nvst_current_plugin=%s\r\nvst_start=1\r\n' "$dir/plugins/vst/mda.Detune.lv2" >"$dir/tavix.ini"
sox -n -r 44100 -c 2 "$E2E_TMP/Tone.wav" synth 8 sine 440 gain -6 || fail "sox"
export TAVIX_TEST_TRACE=$E2E_TMP/trace.txt

record_start "$E2E_TMP/rec.raw"
"$dir/tavix" "$E2E_TMP/Tone.wav" >"$E2E_TMP/out.log" 2>&1 &
PLAYER_PID=$!; E2E_PIDS+=($PLAYER_PID)
wait_for 10 grep -q "^Play " "$TAVIX_TEST_TRACE" || fail "no Play in the trace: $(cat "$TAVIX_TEST_TRACE" 2>/dev/null)"
wait_for 10 window_count_is 1 "VST Config" || fail "no VST Config window"
eval "$(xdotool getwindowgeometry --shell "$(xdotool search --onlyvisible --name '^VST Config$' | head -1)")"
# the program row and four rows of the generic panel
[ "$WIDTH" -eq 420 ] && [ "$HEIGHT" -eq $((36 + 4 * 28)) ] || fail "VST Config is ${WIDTH}x$HEIGHT, not 420x148"
pass "VST Config mapped with four rows"
sleep 2
record_stop
f=$(dominant_freq "$E2E_TMP/rec.raw" 0.3 1)
check_freq "$f" 440 || fail "recorded $f Hz through the effect, wanted 440"
pass "the tone plays through mda.Detune"
