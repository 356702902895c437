#!/usr/bin/env bash
# Seeks in one-hour RealMedia files, one for each codec FFmpeg writes into RealMedia here (AC-3, AAC,
# RealAudio 1.0) and one whose packets cannot be searched, to 25/50/90 %: how long the seek call holds
# its caller (the window, when a key seeks), and how long until the position moves on from the place,
# that is until its sound plays.
# Each seek is the first of a fresh process, as a user's first seek in a file. The files take about
# a minute to make and 150 MB; SEEK_MEDIA=DIR keeps them there for the next run.
# Usage: bench/seek/run.sh [folder of built programs]
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=${1:-${TAVIX_BIN:-$root/build/bin}}
[ -x "$bin/tavix-audio" ] || { echo "bench: $bin/tavix-audio not built" >&2; exit 1; }
media=${SEEK_MEDIA:-}
if [ -z "$media" ]; then
  media=$(mktemp -d /tmp/tavix-seek.XXXXXX)
  trap 'rm -rf "$media"' EXIT
fi
mkdir -p "$media"
make_file() {  # NAME RATE CHANNELS ENCODER OPTIONS...
  local name=$1 rate=$2 chans=$3; shift 3
  [ -s "$media/$name" ] && return
  ffmpeg -nostdin -v error -y -f lavfi -i "anoisesrc=d=3600:c=pink:r=$rate:a=0.3" -ac "$chans" -c:a "$@" \
    -f rm "$media/$name.part" && mv "$media/$name.part" "$media/$name"
}
make_file ac3.rm 44100 2 ac3 -b:a 192k
make_file aac.rm 44100 2 aac -b:a 128k
make_file realaudio-1.ra 8000 1 real_144
# the AC-3 file with packets that cannot be searched: every seek decodes from the start
[ -s "$media/ac3-unsearched.rm" ] || python3 "$root/tests/e2e/rm_unsearchable.py" "$media/ac3.rm" "$media/ac3-unsearched.rm"

# marks every 20 ms after the seek: the first whose position is past the place tells when it played
# (a seek that decodes from the start is given 15 s)
printf '%-16s %8s %14s %14s\n' file target "call ms" "sound after ms"
for name in ac3.rm aac.rm realaudio-1.ra ac3-unsearched.rm; do
  span=2; [ "$name" = ac3-unsearched.rm ] && span=15
  marks=$(python3 -c "print(','.join('%.2f:m' % (0.5 + k * 0.02) for k in range(1, $span * 50)))")
  for frac in 0.25 0.5 0.9; do
    at=$(python3 -c "print(3600 * $frac)")
    out=$("$bin/tavix-audio" play "$media/$name" --device 0 --seconds "$span.6" --script "0.5:seek=$at,$marks")
    python3 - "$name" "$frac" "$at" <<PY
import re, sys
name, frac, at = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
out = """$out"""
seek = re.search(r'event t=([0-9.]+) cmd=seek=\S+ ok=(\d) pos=\S+ call_ms=([0-9.]+)', out)
if not seek or seek.group(2) != '1':
    print('%-16s %7.0f%% %14s %14s' % (name, frac * 100, 'failed', '-'))
    sys.exit()
t0 = float(seek.group(1))
moved = [float(t) for t, p in re.findall(r'event t=([0-9.]+) cmd=m ok=1 pos=([0-9.]+)', out) if float(p) > at + 0.001]
print('%-16s %7.0f%% %14s %14s' % (name, frac * 100, seek.group(3),
      '%.0f' % ((moved[0] - t0) * 1000) if moved else '> $span,000'))
PY
  done
done

# The window: the player plays each file and is sent to each place over MPRIS, as the desktop's
# media controls send it; how long its event loop stood still at each seek (the longest of its
# LoopGap traces between the seek's own line and the loop's next sign of life: 20 ms and more, "<20"
# for less; "none" where the player offers no seek). On a loaded machine the loop also stands still
# now and then without a seek: the longest gap while it plays is given beside.
build=$(cd "$bin/.." && pwd)
source "$root/bench/session.sh" >/dev/null 2>&1
trap 'type tavix_env_stop >/dev/null 2>&1 && tavix_env_stop; rm -rf "$work"; [ -z "${SEEK_MEDIA:-}" ] && rm -rf "$media"' EXIT
export TAVIX_TEST_TRACE=$work/trace.txt TAVIX_TEST_LOOP_WATCH=1
store_bench_settings show_cover=0 lrc_dir_enabled=0 download_lrc=0 download_cover=0
seeks() { grep -c '^Seek ' "$TAVIX_TEST_TRACE"; }
printf '\n%-16s %24s %18s\n' file "window gap ms 25/50/90 %" "other gaps, max"
for name in ac3.rm aac.rm realaudio-1.ra ac3-unsearched.rm; do
  : >"$TAVIX_TEST_TRACE"
  "$work/player/tavix" "$media/$name" >/dev/null 2>&1 &
  pid=$!
  until grep -q '^Play ' "$TAVIX_TEST_TRACE" && [ "$(playerctl -p tavix status 2>/dev/null)" = Playing ]; do sleep 0.05; done
  n=0
  for frac in 0.25 0.5 0.9; do
    playerctl -p tavix position "$(python3 -c "print(3600 * $frac)")" 2>/dev/null || break
    n=$((n + 1))
    until [ "$(seeks)" -ge "$n" ]; do sleep 0.05; done
    sleep 0.5  # the sound from there, with the window watched
  done
  kill "$pid"; wait "$pid" 2>/dev/null
  awk -v name="$name" '
    function done_seek() { at = at " " (gap ? gap : "<20"); seek = gap = 0 }
    seek && (/^LoopAlive/ || /^Seek /) { done_seek() }
    /^Seek / { seek = 1; next }
    seek && /^LoopGap/ && $2 + 0 > gap { gap = $2 + 0 }
    /^Play / { playing = 1 }
    playing && /^LoopGap/ && $2 + 0 > other { other = $2 + 0 }
    END { if (seek) done_seek(); printf "%-16s %24s %18s\n", name, at ? substr(at, 2) : "none", other ? other : "-" }' "$TAVIX_TEST_TRACE"
done
