#!/bin/bash
# Stored effect keys in the whole player: with mda.Detune chosen and started, playing a file maps
# "VST Config" with the program row and four parameter rows, and the tone still plays on the null sink.
# With the LADSPA SDK's amp.so module 1 stored and started instead, the tone is heard at its level
# (the module's gain is 1 by default), and 6 dB lower with a gain of 0.5 remembered from a session.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/playback_lib.sh"

[ -d /usr/lib/lv2/mda.lv2 ] && [ -f /usr/lib/ladspa/amp.so ] || fail "mda-lv2 or ladspa-sdk is not installed (scripts/deps.sh)"
dir=$(make_player_dir effects)
mkdir -p "$dir/plugins/vst"
ln -s /usr/lib/lv2/mda.lv2 "$dir/plugins/vst/mda.lv2"
printf '[main]\r\nadd_to_list=0\r\nvst_enabled=1\r\nvst_current_plugin=%s\r\nvst_start=1\r\n' "$dir/plugins/vst/mda.Detune.lv2" >"$dir/tavix.ini"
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
wait_for 10 heard_for "$E2E_TMP/rec.raw" 1.4 || fail "the tone was not heard through the effect"
record_stop
f=$(dominant_freq "$E2E_TMP/rec.raw" 0.3 1)
check_freq "$f" 440 || fail "recorded $f Hz through the effect, wanted 440"
pass "the tone plays through mda.Detune"
kill "$PLAYER_PID" 2>/dev/null; wait "$PLAYER_PID" 2>/dev/null

# level_heard INI [GAIN]: the recorded tone's RMS with the player started on these settings, and
# with GAIN remembered for amp.so's module 1 (the control file a Stop leaves beside the library);
# MAPPED tells whether amp.so was loaded while the tone played
level_heard() {
  local d
  d=$(make_player_dir "level-$RANDOM")
  mkdir -p "$d/plugins/dsp"
  ln -s /usr/lib/ladspa/amp.so "$d/plugins/dsp/amp.so"
  # program, count, then each control as a little-endian float
  [ -n "${2:-}" ] && python3 -c "import struct, sys; open(sys.argv[1], 'wb').write(struct.pack('<iif', 0, 1, $2))" "$d/plugins/dsp/amp.1.fxp"
  printf "$1" "$d" >"$d/tavix.ini"
  : >"$TAVIX_TEST_TRACE"
  record_start "$E2E_TMP/level.raw"
  "$d/tavix" "$E2E_TMP/Tone.wav" >>"$E2E_TMP/out.log" 2>&1 &
  local pid=$!; E2E_PIDS+=($pid)
  wait_for 10 grep -q "^Play " "$TAVIX_TEST_TRACE" || fail "no Play in the trace"
  # the 1.5 s read from half a second into the sound
  wait_for 10 heard_for "$E2E_TMP/level.raw" 2.1 || fail "the tone was not heard for 2 s"
  record_stop
  grep -c "/amp.so" "/proc/$pid/maps" >"$E2E_TMP/mapped"
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  local first
  first=$(python3 -c "
import struct, sys
d = open('$E2E_TMP/level.raw', 'rb').read(); n = len(d) // 4
left = struct.unpack('<%dh' % (n * 2), d[:n * 4])[0::2]
print(next((i for i, v in enumerate(left) if abs(v) > 300), 0) / 44100)")
  rms "$E2E_TMP/level.raw" "$(python3 -c "print($first + 0.5)")" 1.5
}
bare=$(level_heard '[main]\r\nadd_to_list=0\r\n')
[ "$(cat "$E2E_TMP/mapped")" -eq 0 ] || fail "amp.so stays loaded without the stored start"
stored='[main]\r\nadd_to_list=0\r\nwadsp_enabled=1\r\nwadsp_current_plugin=%s/plugins/dsp/amp.so\r\nwadsp_current_module=1\r\nwadsp_start=1\r\n'
amp=$(level_heard "$stored")
[ "$(cat "$E2E_TMP/mapped")" -gt 0 ] || fail "the stored keys did not start amp.so"
[ "$bare" -gt 1000 ] || fail "the tone was not heard ($bare)"
python3 -c "import math, sys; sys.exit(0 if abs(20 * math.log10($amp / $bare)) <= 0.1 else 1)" \
  || fail "through amp.so's Stereo Amplifier the level is $amp, without it $bare"
pass "amp.so's Stereo Amplifier started from the stored keys passes the tone at its level"
half=$(level_heard "$stored" 0.5)
python3 -c "import math, sys; sys.exit(0 if abs(20 * math.log10($half / $bare) + 6.0) <= 0.1 else 1)" \
  || fail "with its gain of 0.5 remembered, amp.so gives $half against $bare, not 6 dB lower"
pass "the stored keys and amp.so's remembered gain of 0.5 lower the tone 6 dB"
