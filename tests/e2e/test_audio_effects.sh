#!/usr/bin/env bash
# tavix-audio's decode through the effect hosts, with the test plug-ins built beside the tests: a LADSPA
# stereo gain and an LV2 gain at 0.5 lower a -12 dBFS 1 kHz tone by 6.02 dB.
source "$(dirname "$0")/audio_env.sh"
fx=${TAVIX_BINARY_DIR:-$root/build}/tests/fx

sox -n -r 44100 -c 2 "$work/k.wav" synth 2 sine 1000 vol 0.251189
"$tool" decode "$work/k.wav" -o "$work/bare.wav"
bare=$(analyse "$work/bare.wav" tone 0.5 1.5 | cut -d' ' -f1)
"$tool" decode "$work/k.wav" -o "$work/ladspa.wav" --fx "$fx/tavixgain.so:1" --param 0=0.5
check "the LADSPA gain lowers the tone by 6.02 dB" near "$(analyse "$work/ladspa.wav" tone 0.5 1.5 | cut -d' ' -f1)" "$(python3 -c "print($bare - 6.02)")" 0.05
"$tool" decode "$work/k.wav" -o "$work/lv2.wav" --fx "$fx/tavixtest.lv2#http://tavix.test/plugins/gain" --param 0=0.5,1=0
check "the LV2 gain lowers the tone by 6.02 dB" near "$(analyse "$work/lv2.wav" tone 0.5 1.5 | cut -d' ' -f1)" "$(python3 -c "print($bare - 6.02)")" 0.05
check "an unknown module fails with a message" grep -q 'effect failed' <("$tool" decode "$work/k.wav" -o "$work/x.wav" --fx "$fx/tavixgain.so:7" 2>&1)
exit $((failures > 0))
