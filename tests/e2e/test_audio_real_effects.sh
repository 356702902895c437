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
sox -n -r 44100 -c 2 "$work/k200.wav" synth 2 sine 200 vol 0.251189
sox -n -r 44100 -c 2 "$work/k5000.wav" synth 2 sine 5000 vol 0.251189
"$tool" decode "$work/k.wav" -o "$work/bare.wav"
"$tool" decode "$work/k.wav" -o "$work/amp.wav" --fx "$work/plugins/dsp/amp.so:1" --param 0=0.5
"$tool" decode "$work/k.wav" -o "$work/swh.wav" --fx "$work/plugins/vst/amp-swh.lv2" --param 0=-6
# through_lowpass NAME IN [PARAM]: IN decoded bare to bare-NAME.wav and through the low-pass to lp-NAME.wav
lowpass=$work/plugins/vst/lowpass_iir-swh.lv2
through_lowpass() {
  "$tool" decode "$2" -o "$work/bare-$1.wav"
  "$tool" decode "$2" -o "$work/lp-$1.wav" --fx "$lowpass" ${3:+--param "$3"}
}
through_lowpass def "$work/k.wav"
through_lowpass 200 "$work/k200.wav" 0=500
through_lowpass 5000 "$work/k5000.wav" 0=500

# level[NAME:CHANNEL]: the level of NAME.wav's tone on that channel from 0.5 to 1.5 s in dB, as
# analyse's tone mode gives it, all read by one process
declare -A level
mapfile -t heard < <(python3 - "$here" "$work" bare:0 bare:1 amp:0 amp:1 swh:0 swh:1 bare-def:0 lp-def:0 \
  bare-200:0 lp-200:0 bare-5000:0 lp-5000:0 <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from audio_analyse import load, rms_db
for arg in sys.argv[3:]:
    name, channel = arg.rsplit(':', 1)
    mono, rate = load('%s/%s.wav' % (sys.argv[2], name), 44100, int(channel))
    print(arg, '%.2f' % rms_db(mono[int(0.5 * rate):int(1.5 * rate)]))
PY
)
for line in "${heard[@]}"; do level[${line% *}]=${line#* }; done
# minus A B: A - B for the levels A and B
minus() { awk -v a="${level[$1]:-nan}" -v b="${level[$2]:-nan}" 'BEGIN { print a - b }'; }

for ch in 0 1; do
  check "the Stereo Amplifier at 0.5 lowers channel $ch by 6.02 dB" near "$(minus bare:$ch amp:$ch)" 6.02 0.05
  check "swh's amplifier at -6 dB lowers channel $ch by 6.00 dB" near "$(minus bare:$ch swh:$ch)" 6.00 0.05
done
check "the low-pass at its default cutoff lets 1 kHz through" near "$(minus lp-def:0 bare-def:0)" 0 1
check "a 500 Hz cutoff keeps 200 Hz" near "$(minus lp-200:0 bare-200:0)" 0 1.5
drop=$(minus lp-5000:0 bare-5000:0)
check "a 500 Hz cutoff takes 5 kHz down by more than 20 dB ($drop dB)" python3 -c "import sys; sys.exit(0 if $drop < -20 else 1)"
exit $((failures > 0))
