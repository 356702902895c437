#!/usr/bin/env bash
# tavix-audio's decode, length, fft, tone, formats and devices against real files; streams that change
# shape, header lengths and files with no audio.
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

# Streams that change shape part-way decode to the format the channel was opened with, sample for
# sample as ffmpeg decodes them to that format: a mono MP3 joined to a stereo one, a stereo one
# joined to a mono one and to one of another rate, a chained Ogg (mono, then stereo).
part() { ffmpeg -nostdin -v error -y -f lavfi -i "sine=frequency=$1:duration=1" -ac "$2" -ar "$3" "$4"; }
part 440 1 44100 "$work/m.mp3"; part 660 2 44100 "$work/s.mp3"; part 550 1 22050 "$work/m22.mp3"
part 440 1 44100 "$work/m.ogg"; part 660 2 44100 "$work/s.ogg"
cat "$work/m.mp3" "$work/s.mp3" >"$work/mono-stereo.mp3"
cat "$work/s.mp3" "$work/m.mp3" "$work/m22.mp3" >"$work/stereo-mono-22k.mp3"
cat "$work/m.ogg" "$work/s.ogg" >"$work/chained.ogg"
same_as_ffmpeg() {  # same_as_ffmpeg FILE CHANNELS
  "$tool" decode "$1" -o "$1.wav" || return 1
  ffmpeg -nostdin -v error -i "$1" -ac "$2" -ar 44100 -f f32le "$1.f32" 2>/dev/null
  python3 - "$1.wav" "$1.f32" "$2" <<'PY'
import sys
wav, ref = open(sys.argv[1], 'rb').read(), open(sys.argv[2], 'rb').read()
chans = int.from_bytes(wav[22:24], 'little')
data = wav[wav.index(b'data') + 8:]
print('%s: %d channels, %d bytes, ffmpeg %d bytes, equal %s' % (sys.argv[1], chans, len(data), len(ref), data == ref))
sys.exit(0 if chans == int(sys.argv[3]) and data == ref else 1)
PY
}
check "a mono MP3 joined to a stereo one decodes as ffmpeg decodes it to mono" same_as_ffmpeg "$work/mono-stereo.mp3" 1
check "a stereo MP3 joined to mono ones of two rates decodes as ffmpeg does to stereo" \
  same_as_ffmpeg "$work/stereo-mono-22k.mp3" 2
check "a chained Ogg, mono then stereo, decodes as ffmpeg decodes it to mono" same_as_ffmpeg "$work/chained.ogg" 1

# The length shown is the decoded length where the header tells it (LAME's delay and padding), and
# ADTS AAC's, which has none, a count of its frames.
decoded_seconds() { python3 -c "print($(ffmpeg -nostdin -v error -i "$1" -f s16le -ac 1 -ar 44100 - | wc -c) / 88200)"; }
sox -n -r 44100 -c 2 "$work/sweep.wav" synth 20 sine 100-3000 vol 0.5
ffmpeg -nostdin -v error -i "$work/sweep.wav" -c:a libmp3lame -b:a 128k "$work/lame.mp3"
ffmpeg -nostdin -v error -i "$work/sweep.wav" -ar 22050 -c:a libmp3lame -q:a 4 "$work/lame22.mp3"
ffmpeg -nostdin -v error -i "$work/sweep.wav" -c:a aac -b:a 128k -f adts "$work/adts.aac"
for f in lame.mp3 lame22.mp3 adts.aac; do
  check "$f: the length is the decoded one" near "$("$tool" length "$work/$f")" "$(decoded_seconds "$work/$f")" 0.001
done

# An MP3 without a frame count, whose length the demuxer guesses from the bit rate of its first,
# dense second (under 5 s of 8): a seek past the guess is made, not refused.
sox -n -r 44100 -c 2 "$work/noise.wav" synth 1 whitenoise gain -8
sox -n -r 44100 -c 2 "$work/tone7.wav" synth 7 sine 440 gain -6
sox "$work/noise.wav" "$work/tone7.wav" "$work/guess.wav"
ffmpeg -nostdin -v error -i "$work/guess.wav" -c:a libmp3lame -q:a 4 -write_xing 0 "$work/guess.mp3"
"$tool" play "$work/guess.mp3" --seconds 1 --script "0.3:seek=6.5" >"$work/guess.txt"
check "a seek past a guessed length lands ($(grep -o 'cmd=seek.*' "$work/guess.txt"))" \
  grep -q "cmd=seek=6.5 ok=1 pos=6.5" "$work/guess.txt"

# A file of zeros named .mp3 does not open, after a read of a few MB rather than the whole 4 GB
truncate -s 4G "$work/zeros.mp3"
opened=$(timeout 60 /usr/bin/time -f "%M" "$tool" length "$work/zeros.mp3" 2>&1 >/dev/null)
check "a 4 GB file of zeros does not open" grep -q "open failed (error 41)" <<<"$opened"
check "nor does it take more than 100 MB to find that ($(tail -1 <<<"$opened") KB)" test "$(tail -1 <<<"$opened")" -lt 102400
check "a missing file fails with a message" test "$("$tool" length "$work/none.flac" 2>&1 >/dev/null | grep -c 'open failed')" = 1
exit $((failures > 0))
