#!/usr/bin/env bash
# tavix-audio's decode through third-party plug-ins linked into a plugins/ folder (never the system
# path): the LADSPA SDK's "Stereo Amplifier" at 0.5 and swh's amplifier at -6 dB lower a -12 dBFS
# 1 kHz tone by 6.02 and 6.00 dB on each channel. swh's low-pass, whose cutoff its bundle gives
# relative to the sample rate, cuts at the frequency given in Hz: its default lets 1 kHz through, a
# cutoff of 500 Hz keeps 200 Hz and takes 5 kHz down.
source "$(dirname "$0")/audio_env.sh"
for need in /usr/lib/ladspa/amp.so /usr/lib/lv2/amp-swh.lv2 /usr/lib/lv2/lowpass_iir-swh.lv2; do
  [ -e "$need" ] || { echo "FAIL: $need is not installed (scripts/deps.sh)" >&2; exit 1; }
done
mkdir -p "$work/plugins/dsp" "$work/plugins/vst"
ln -s /usr/lib/ladspa/amp.so "$work/plugins/dsp/amp.so"
ln -s /usr/lib/lv2/amp-swh.lv2 "$work/plugins/vst/amp-swh.lv2"
ln -s /usr/lib/lv2/lowpass_iir-swh.lv2 "$work/plugins/vst/lowpass_iir-swh.lv2"

sox -n -r 44100 -c 2 "$work/k.wav" synth 2 sine 1000 vol 0.251189
"$tool" decode "$work/k.wav" -o "$work/bare.wav"
# level_drop OUT CHANNEL: the bare tone's level minus OUT's on one channel, in dB
level_drop() {
  python3 -c "print($(analyse "$work/bare.wav" tone 0.5 1.5 --channel "$2" | cut -d' ' -f1) - $(analyse "$1" tone 0.5 1.5 --channel "$2" | cut -d' ' -f1))"
}
"$tool" decode "$work/k.wav" -o "$work/amp.wav" --fx "$work/plugins/dsp/amp.so:1" --param 0=0.5
"$tool" decode "$work/k.wav" -o "$work/swh.wav" --fx "$work/plugins/vst/amp-swh.lv2" --param 0=-6
for ch in 0 1; do
  check "the Stereo Amplifier at 0.5 lowers channel $ch by 6.02 dB" near "$(level_drop "$work/amp.wav" $ch)" 6.02 0.05
  check "swh's amplifier at -6 dB lowers channel $ch by 6.00 dB" near "$(level_drop "$work/swh.wav" $ch)" 6.00 0.05
done

# level_through OUT IN: IN's level through the low-pass minus IN's bare level, in dB
lowpass=$work/plugins/vst/lowpass_iir-swh.lv2
level_through() {
  "$tool" decode "$2" -o "$work/bare-$1.wav"
  "$tool" decode "$2" -o "$work/lp-$1.wav" --fx "$lowpass" ${3:+--param "$3"}
  python3 -c "print($(analyse "$work/lp-$1.wav" tone 0.5 1.5 --channel 0 | cut -d' ' -f1) - $(analyse "$work/bare-$1.wav" tone 0.5 1.5 --channel 0 | cut -d' ' -f1))"
}
sox -n -r 44100 -c 2 "$work/k200.wav" synth 2 sine 200 vol 0.251189
sox -n -r 44100 -c 2 "$work/k5000.wav" synth 2 sine 5000 vol 0.251189
check "the low-pass at its default cutoff lets 1 kHz through" near "$(level_through def "$work/k.wav")" 0 1
check "a 500 Hz cutoff keeps 200 Hz" near "$(level_through 200 "$work/k200.wav" 0=500)" 0 1.5
drop=$(level_through 5000 "$work/k5000.wav" 0=500)
check "a 500 Hz cutoff takes 5 kHz down by more than 20 dB ($drop dB)" python3 -c "import sys; sys.exit(0 if $drop < -20 else 1)"
exit $((failures > 0))
