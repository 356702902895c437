#!/usr/bin/env bash
# Audio engine benchmarks, each against its floor measured in the same run:
#   decoding cost of a 10-minute 192 kbit/s MP3 and a 16/44.1 FLAC: tavix-audio decode vs ffmpeg -f null
#   playing cost: tavix-audio play of the MP3 for 20 s on PulseAudio with the ten-band equaliser and
#   30 FFT reads per second, as % of one core
#   memory: peak RSS while playing a 60-minute FLAC against a 1-minute one (flat in the length)
# Usage: bench/audio/run.sh [folder of built programs]
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=${1:-${TAVIX_BIN:-$root/build/bin}}
tool=$bin/tavix-audio
[ -x "$tool" ] || { echo "bench: $tool not built" >&2; exit 1; }
if ! pactl info >/dev/null 2>&1; then
  source "$root/scripts/test-env.sh" >/dev/null 2>&1
fi
work=$(mktemp -d /tmp/tavix-audio-bench.XXXXXX)
trap 'rm -rf "$work"; type tavix_env_stop >/dev/null 2>&1 && tavix_env_stop' EXIT

echo "bench: making fixtures in $work" >&2
# music-like material: two tones, a sweep and some noise, so the codecs have real work to do
sox -n -r 44100 -c 2 -b 16 "$work/ten.wav" synth 600 sine 220:880 sine 440 brownnoise vol 0.3 2>/dev/null
ffmpeg -v quiet -i "$work/ten.wav" -c:a libmp3lame -b:a 192k "$work/ten.mp3"
ffmpeg -v quiet -i "$work/ten.wav" -c:a flac "$work/ten.flac"
rm -f "$work/ten.wav"
sox -n -r 44100 -c 2 -b 16 "$work/hour.flac" synth 3600 sine 220:880 brownnoise vol 0.3 2>/dev/null
sox -n -r 44100 -c 2 -b 16 "$work/minute.flac" synth 60 sine 220:880 brownnoise vol 0.3 2>/dev/null

# cpu seconds (user + system) and peak RSS (KiB) of one command, best of three runs for the time
measure() {
  python3 - "$@" <<'PY'
import resource, subprocess, sys
best, rss = None, 0
for _ in range(3):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    best = cpu if best is None else min(best, cpu)
    rss = max(rss, after.ru_maxrss)
print("%.3f %d" % (best, rss))
PY
}

printf '%-28s %10s %10s %8s\n' "decoding (cpu s)" "tavix" "ffmpeg" "ratio"
for f in ten.mp3 ten.flac; do
  read -r t _ < <(measure "$tool" decode "$work/$f" -o /dev/null)
  read -r floor _ < <(measure ffmpeg -v quiet -i "$work/$f" -f null -)
  printf '%-28s %10s %10s %8s\n' "$f (10 min)" "$t" "$floor" "$(python3 -c "print('%.2f' % ($t / $floor))")"
  [ "$f" = ten.mp3 ] && mp3floor=$floor
done

play_cpu() {  # % of one core: over the whole run of 20 s, and over 20 s after the first 2 s (start-up left out);
              # the median of five runs each (the machine's own noise moves single runs by about 0.05)
  python3 - "$@" <<'PY'
import os, resource, statistics, subprocess, sys, time
tick = os.sysconf("SC_CLK_TCK")
def cpu(pid):
    f = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(f[11]) + int(f[12])) / tick
wholes, steadies = [], []
for _ in range(5):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    p = subprocess.Popen(sys.argv[1:] + ["--seconds", "20"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    p.wait()
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    wholes.append(((after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)) / 20 * 100)
    p = subprocess.Popen(sys.argv[1:] + ["--seconds", "23"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(2)
    a = cpu(p.pid)
    time.sleep(20)
    b = cpu(p.pid)
    p.wait()
    steadies.append((b - a) / 20 * 100)
print("%5.2f  (runs %.2f-%.2f; steady %.2f)" % (statistics.median(wholes), min(wholes), max(wholes), statistics.median(steadies)))
PY
}
echo
echo "playing 20 s of the MP3 on PulseAudio (% of one core):"
echo "  plain:                         $(play_cpu "$tool" play "$work/ten.mp3")"
echo "  equaliser + 30 FFT reads/s:    $(play_cpu "$tool" play "$work/ten.mp3" --eq --fft-rate 30)"
read -r floor _ < <(measure ffmpeg -v quiet -t 20 -i "$work/ten.mp3" -f null -)
echo "  ffmpeg -t 20, whole program:   $(python3 -c "print('%.2f' % ($floor / 20.0 * 100))")"
echo "  decoding floor (20 s of the 10-minute ffmpeg run): $(python3 -c "print('%.2f' % ($mp3floor / 30.0 / 20.0 * 100))")"
read -r startup _ < <(measure "$tool" formats)
echo "  tavix-audio start-up alone:    $(python3 -c "print('%.2f' % ($startup / 20.0 * 100))")"

echo
echo "peak memory while playing 10 s (KiB):"
read -r _ small < <(measure "$tool" play "$work/minute.flac" --device 0 --seconds 10)
read -r _ big < <(measure "$tool" play "$work/hour.flac" --device 0 --seconds 10)
echo "  1-minute FLAC:  $small"
echo "  60-minute FLAC: $big"
