#!/usr/bin/env bash
# The outputs for real: PulseAudio (its null sink's monitor recorded), JACK and ALSA.
source "$(dirname "$0")/audio_env.sh"

sox -n -r 44100 -c 2 "$work/a.wav" synth 10 sine 440 vol 0.5
sox -n -r 44100 -c 2 "$work/b.wav" synth 10 sine 880 vol 0.5
sox "$work/a.wav" "$work/b.wav" "$work/ab.flac"

# record_monitor FILE [SINK RATE CHANNELS]: a null sink's monitor (tavix_null, 44.1 kHz stereo by
# default) recorded into FILE as floats, waited for until its first samples are in (the monitor
# delivers only once the recorder is connected); $rec is the recorder. stop_monitor FILE: once the
# recorder has delivered another half second, so that all the sink played before is in the file,
# the recorder stops.
record_monitor() {
  local sink=${2:-tavix_null} rate=${3:-44100} chans=${4:-2}
  float_second=$((rate * chans * 4))
  parec --latency-msec=50 --device="$sink.monitor" --format=float32le --rate="$rate" --channels="$chans" --raw "$1" &
  rec=$!
  cleanup_jobs+=($rec)
  for _ in $(seq 250); do [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -ge $((float_second / 10)) ] && break; sleep 0.02; done
}
stop_monitor() {
  local want=$(($(stat -c %s "$1") + float_second / 2))
  for _ in $(seq 250); do [ "$(stat -c %s "$1")" -ge "$want" ] && break; sleep 0.02; done
  kill -INT $rec; wait $rec 2>/dev/null
}

# PulseAudio: 440 Hz is heard; pause keeps the position; a seek to 10 s reports 10 s and is heard
# as the second tone; volume 0.5 is 6 dB down.
record_monitor "$work/rec.raw"
"$tool" play "$work/ab.flac" --seconds 5.5 --script "1:pause,1.5:resume,2.5:seek=10,3.5:volume=0.5" >"$work/play.txt"
stop_monitor "$work/rec.raw"
cat "$work/play.txt"
pos() { sed -n "s/.*cmd=$1 ok=1 pos=\([0-9.]*\).*/\1/p" "${2:-$work/play.txt}"; }
check "pause and resume keep the position" near "$(pos pause)" "$(pos resume)" 0.05
check "seek reports 10 s" near "$(pos seek=10)" 10 0.1
analyse "$work/rec.raw" windows --win 0.1 >"$work/windows.txt"
# the recording: 440 Hz first, then 880 Hz at full level, then at half volume
first440=$(awk '$2 > -40 && $3 > 435 && $3 < 445 {print $1; exit}' "$work/windows.txt")
check "440 Hz is heard" test -n "$first440"
mapfile -t loud < <(awk '$2 > -40 && $3 > 875 && $3 < 885 {print $2}' "$work/windows.txt")
check "the seek is heard as 880 Hz after 440 Hz" test "${#loud[@]}" -ge 8
# the output refills right after the seek's flush: once the new place is heard it plays on, no gap
gaps=$(analyse "$work/rec.raw" windows --win 0.05 \
  | awk '$3 > 875 && $3 < 885 && $2 > -40 {on = 1} on && $2 < -40 {n++} on && $3 > 875 && $3 < 885 {last = n} END {print last + 0}')
check "no gap after the seek ($gaps silent windows)" test "$gaps" -eq 0
if [ "${#loud[@]}" -ge 8 ]; then
  full=${loud[2]}; half=${loud[$(( ${#loud[@]} - 3 ))]}
  check "volume 0.5 is 6 dB down ($full -> $half)" near "$(python3 -c "print($full - $half)")" 6.02 0.5
fi

# RealAudio 1.0 as FFmpeg writes it: every timestamp 0, so the engine counts packets to find a
# place. Played on a sink of the file's own rate and format, a rising sweep's recording holds the
# file's own decoded sound, as the tool plays it: the sound after a seek to 4 s is found in the
# file's decode at 4 s. Its decoder carries its state over the whole file, so decoding from half a
# second before the place gives the same sound, not the same samples (--near). A seek past the end
# is reported as failed, and the stream plays on where it was.
sox -n -r 8000 -c 1 "$work/sweep8k.wav" synth 6 sine 300:900 gain -6
ffmpeg -nostdin -v error -i "$work/sweep8k.wav" -c:a real_144 -f rm "$work/ra.ra"
ffmpeg -nostdin -v error -i "$work/ra.ra" -c:a pcm_s16le "$work/ra-decode.wav"
ra_sink=$(pactl load-module module-null-sink sink_name=tavix_ra format=float32le rate=8000 channels=1)
pactl set-default-sink tavix_ra
pactl set-sink-volume tavix_ra 100%
record_monitor "$work/ra.raw" tavix_ra 8000 1
"$tool" play "$work/ra.ra" --seconds 2.6 --script "0.5:seek=30,1.3:seek=4" >"$work/ra.txt"
stop_monitor "$work/ra.raw"
pactl set-default-sink tavix_null
pactl unload-module "$ra_sink"
cat "$work/ra.txt"
check "RealAudio: a seek past the end is reported as failed" grep -q "cmd=seek=30 ok=0" "$work/ra.txt"
check "RealAudio: a seek to 4 s reports 4 s" near "$(pos seek=4 "$work/ra.txt")" 4 0.05
first=$(analyse "$work/ra.raw" segments --rate 8000 --chans 1 | head -1)
check "RealAudio: the stream plays on after the failed seek (first sound: $first)" \
  python3 -c "import sys; a, b, f = map(float, '${first:-0 0 0}'.split()); sys.exit(0 if b - a >= 1.0 else 1)"
landed=$(analyse "$work/ra.raw" jump "$work/ra-decode.wav" --rate 8000 --chans 1 --near)
check "RealAudio: the sound after the seek to 4 s is the file's decode from 4 s (found from $landed s)" near "${landed/none/-1}" 4 0.005

# advance of the position between the marks at 1.5 s and 2.5 s of a play log
advance() {
  python3 - "$1" <<'PY'
import re, sys
pos = dict(re.findall(r"cmd=(m\d) ok=1 pos=([0-9.]+)", open(sys.argv[1]).read()))
print(float(pos.get("m2", 0)) - float(pos.get("m1", 0)))
PY
}

# JACK: a dummy server of our own (a shared default server may belong to someone else); three
# seconds through the mixer without an xrun, the position moving with the clock
export JACK_DEFAULT_SERVER=tavix-audio-$$ JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 >"$work/jackd.log" 2>&1 &
cleanup_jobs+=($!)
for _ in $(seq 200); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
"$tool" play "$work/ab.flac" --jack --seconds 3 --script "1.5:m1,2.5:m2" >"$work/jack.txt"
cat "$work/jack.txt"
check "JACK plays 3 s without an xrun" grep -qx "xruns=0" "$work/jack.txt"
check "JACK position follows the clock" near "$(advance "$work/jack.txt")" 1.0 0.1
check "JACK position is behind the pull by its latency only" near "$(sed -n 's/.*cmd=m1 ok=1 pos=\([0-9.]*\).*/\1/p' "$work/jack.txt")" 1.5 0.15

# ALSA: the "pulse" PCM (served by the null sink) in shared mode, three seconds without an xrun
alsa_pulse=$("$tool" devices | awk -F'\t' '$1 ~ /^alsa / && $2 == "pulse" {sub("alsa ", "", $1); print $1; exit}')
check "ALSA lists the pulse PCM" test -n "$alsa_pulse"
# (the pulse PCM starts late, by a second or more on a loaded machine: the clock is read after that)
"$tool" play "$work/ab.flac" --alsa "${alsa_pulse:-0}" --seconds 5 --script "3:m1,4:m2,4.1:pause,4.5:resume" >"$work/alsa.txt"
cat "$work/alsa.txt"
check "ALSA plays 3 s without an xrun" grep -qx "xruns=0" "$work/alsa.txt"
check "ALSA position follows the clock" near "$(advance "$work/alsa.txt")" 1.0 0.1
check "ALSA pause keeps the position" near "$(sed -n 's/.*cmd=pause ok=1 pos=\([0-9.]*\).*/\1/p' "$work/alsa.txt")" \
  "$(sed -n 's/.*cmd=resume ok=1 pos=\([0-9.]*\).*/\1/p' "$work/alsa.txt")" 0.05
"$tool" play "$work/ab.flac" --alsa 0 --exclusive --seconds 1 >"$work/excl.txt" 2>&1
check "exclusive mode needs a hw: device" grep -q "ALSA init failed" "$work/excl.txt"
exit $((failures > 0))
