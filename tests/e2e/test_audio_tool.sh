#!/usr/bin/env bash
# tavix-audio's decode, length, fft, tone, formats and devices against real files.
source "$(dirname "$0")/audio_env.sh"

sox -n -r 44100 -c 2 "$work/k.flac" synth 4.321 sine 1000 vol 0.5
"$tool" decode "$work/k.flac" -o "$work/k.wav"
check "a 1 kHz FLAC decodes to a WAV of the same length" near "$(soxi -D "$work/k.wav")" "$(soxi -D "$work/k.flac")" 0.001
check "the decoded WAV holds 1 kHz" near "$(analyse "$work/k.wav" tone 1 2 | cut -d' ' -f2)" 1000 2
check "length reads 4.321 s" near "$("$tool" length "$work/k.flac")" 4.321 0.001
check "the FFT peaks in the 1 kHz bin" grep -q "peak_bin=23 " <("$tool" fft "$work/k.flac")
"$tool" tone 600 500 -o "$work/tone.wav" >"$work/tone.txt"
check "the hourly tone has 22050 samples" grep -qx "samples=22050" "$work/tone.txt"
check "the tone WAV is 500 ms at 600 Hz" near "$(soxi -s "$work/tone.wav")" 22050 0
check "the tone is 600 Hz" near "$(analyse "$work/tone.wav" tone 0 0.5 | cut -d' ' -f2)" 600 2
check "formats lists tracker modules" grep -q '\*.mo3;\*.it;\*.xm;\*.s3m;\*.mtm;\*.mod;\*.umx' <("$tool" formats)
check "devices lists no sound and the null sink" grep -q "TavixNull" <("$tool" devices)
check "a missing file fails with a message" test "$("$tool" length "$work/none.flac" 2>&1 >/dev/null | grep -c 'open failed')" = 1
exit $((failures > 0))
