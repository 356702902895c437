#!/bin/bash
# How long the window stands still while the player opens what users and the network hand it: the
# longest gap of its event loop (the player's own LoopGap trace, gaps of 20 ms and more) while it opens
# lyrics with many thousand time tags and oversized lyrics files, addresses of servers that misbehave,
# large cover pictures, while thousands of idle connections wait on its hand-over socket, and while it
# opens huge inputs: a zero-filled 200 MB ".mp3" (on the command line, handed over, dropped), a CUE
# sheet of 10,000 FILE lines, a list of 1,000,000 lines (handed over, dropped, given at start; with
# its peak memory) and a dropped folder of 50,000 files. Target: under 100 ms for every input.
# usage: bench/freeze/run.sh BUILD_DIR   (runs in its own private sound and display session)
#   FREEZE_CASES=REGEX measures only the inputs whose label matches
set -uo pipefail
build=${1:?usage: run.sh BUILD_DIR}
source "$(dirname "$0")/../session.sh"
export TAVIX_TEST_TRACE=$work/trace.txt TAVIX_TEST_LOOP_WATCH=1
player=$work/player/tavix
media=$work/media
mkdir -p "$media"
# each input meets a player as new: no list or setting left by the one before
fresh_player_state() {
  rm -rf "$work/player/playlists"
  mkdir -p "$work/player/playlists"
  store_bench_settings show_cover=1 lrc_dir_enabled=0 download_lrc=0 download_cover=0
}

# one minute of tone per track: a temporary list ends the program at its end
tone() { sox -n -r 44100 -c 2 "$1" synth 60 sine 440 gain -9; }

# the inputs, each in a folder of its own beside its track
python3 - "$media" <<'PY'
import os, sys
m = sys.argv[1]
def put(name, text):
    os.makedirs(os.path.join(m, name), exist_ok=True)
    with open(os.path.join(m, name, 'Song.lrc'), 'w') as f:
        f.write(text)
put('lrc-100k-tags', '[00:01.00]' * 100_000 + 'x\n')
put('lrc-160k-tags', '[00:01.00]' * 160_000 + 'x\n')
put('lrc-1m-tags', '[00:01.00]' * 1_000_000 + 'x\n')
put('lrc-50mb', ''.join('[%02d:%02d.%02d]an ordinary line of a long song, line %d\n' % (i // 6000 % 100, i // 100 % 60, i % 100, i)
                          for i in range(800_000)))
PY
mkdir -p "$media/cover-png-5600" "$media/cover-png-6000" "$media/cover-jpg-3000" "$media/cover-truncated"
convert -size 5600x5600 gradient:navy-gold "$media/cover-png-5600/cover.png"
convert -size 6000x6000 gradient:red-blue "$media/cover-png-6000/cover.png"
convert -size 3000x3000 xc:gray +noise Random -quality 92 "$media/cover-jpg-3000/cover.jpg"
head -c 200000 "$media/cover-jpg-3000/cover.jpg" >"$media/cover-truncated/cover.jpg"
mkdir -p "$media/plain"
for d in "$media"/*/; do tone "$d/Song.wav"; done

# huge inputs: a zero-filled ".mp3", a sheet of 10,000 FILE lines (one file each), a list of a million
# entries, a folder of 50,000 files (made as the whole-program test makes its smaller ones)
huge=$work/huge
python3 "$(dirname "$0")/../../tests/e2e/huge_inputs.py" "$huge" 10000 50000 1000000 0

# a server that misbehaves: endless headers, no answer at all, a byte a second
python3 - "$work/port" >/dev/null 2>&1 <<'PY' &
import socket, sys, threading, time
srv = socket.socket(); srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(('127.0.0.1', 0)); srv.listen(64)
open(sys.argv[1], 'w').write(str(srv.getsockname()[1]))
def serve(c):
    try:
        req = c.recv(4096).decode('latin-1')
        path = req.split(' ')[1] if ' ' in req else ''
        if path.startswith('/headers'):
            c.sendall(b'HTTP/1.0 200 OK\r\n')
            while True:
                c.sendall(b'X-Padding: ' + b'a' * 64 + b'\r\n'); time.sleep(0.001)
        elif path.startswith('/slow'):
            while True:
                c.sendall(b'H'); time.sleep(1)
        else:
            time.sleep(3600)
    except OSError:
        pass
while True:
    c, _ = srv.accept()
    threading.Thread(target=serve, args=(c,), daemon=True).start()
PY
server=$!
while [ ! -s "$work/port" ]; do sleep 0.05; done
port=$(cat "$work/port")
for kind in headers silent slow; do
  printf '#EXTM3U\r\nhttp://127.0.0.1:%s/%s.mp3\r\n' "$port" "$kind" >"$media/stream-$kind.m3u8"
done

max_gap() { sed -n 's/^LoopGap //p' "$TAVIX_TEST_TRACE" | sort -n | tail -1; }

# measure LABEL SECONDS ACTION...: a fresh idle player (given START_WITH, a path, when set); ACTION
# runs once its start has settled; the longest gap of the SECONDS after it
measure() {
  local label=$1 seconds=$2; shift 2
  [[ "$label" =~ ${FREEZE_CASES:-.} ]] || return 0
  fresh_player_state
  : >"$TAVIX_TEST_TRACE"
  "$player" ${START_WITH:+"$START_WITH"} >/dev/null 2>&1 &
  local pid=$!
  player_pid=$pid
  while ! grep -q '^Started' "$TAVIX_TEST_TRACE"; do sleep 0.02; done
  while [ -z "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null)" ]; do sleep 0.02; done
  sleep 0.5
  [ -n "${START_WITH:-}" ] || : >"$TAVIX_TEST_TRACE"
  "$@"
  sleep "$seconds"
  # a window still frozen traces its gap only when it runs again: wait for its loop to answer, for
  # FREEZE_MAX_WAIT seconds at the most (a quadratic parse of a million tags takes many minutes)
  local mark waited=0 gap
  mark=$(grep -c '^LoopAlive' "$TAVIX_TEST_TRACE")
  while [ "$(grep -c '^LoopAlive' "$TAVIX_TEST_TRACE")" -le "$mark" ] && kill -0 "$pid" 2>/dev/null; do
    sleep 0.1
    waited=$((waited + 1))
    [ "$waited" -lt $((${FREEZE_MAX_WAIT:-120} * 10)) ] || break
  done
  if [ "$(grep -c '^LoopAlive' "$TAVIX_TEST_TRACE")" -le "$mark" ]; then
    printf '%-22s longest gap   over %s s (still frozen)\n' "$label" "$((seconds + waited / 10))"
    kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
    return
  fi
  gap=$(max_gap)
  printf '%-22s longest gap %6s ms  %s%s\n' "$label" "${gap:-<20}" \
    "$(awk '/^LoopGap/ { if ($2 + 0 > m) { m = $2 + 0; at = last } } !/^Loop/ { last = $0 } END { print "after: " at }' \
      "$TAVIX_TEST_TRACE" | cut -c1-60)" \
    "$(awk '/^VmHWM/ { printf "  peak %d MiB", $2 / 1024 }' "/proc/$pid/status")"
  # a player with a message box open may not end on SIGTERM
  kill "$pid" 2>/dev/null
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
}
hand_over() { timeout 20 "$player" "$1" >/dev/null 2>&1 & }

# idle connections on the hand-over socket, held while the window is watched
flood() {
  python3 - "$1" <<'PY' &
import glob, os, resource, socket, sys, time
resource.setrlimit(resource.RLIMIT_NOFILE, (resource.getrlimit(resource.RLIMIT_NOFILE)[1],) * 2)
path = glob.glob(os.environ.get('XDG_RUNTIME_DIR', '/tmp') + '/tavix-*-%d/socket' % os.getuid())[0]
held = []
for _ in range(int(sys.argv[1])):
    s = socket.socket(socket.AF_UNIX); s.setblocking(False)
    try:
        s.connect(path)
    except (BlockingIOError, OSError):
        pass
    held.append(s)
time.sleep(8)
PY
}

echo "the longest gap of the window's event loop while it opens (target under 100 ms)"
# the same start of a track with nothing hostile beside it: what the machine gives at best
measure "plain (no lyrics, cover)" 8 hand_over "$media/plain/Song.wav"
for d in lrc-100k-tags lrc-160k-tags lrc-1m-tags lrc-50mb; do measure "$d" 8 hand_over "$media/$d/Song.wav"; done
for k in headers silent slow; do measure "stream-$k" 12 hand_over "$media/stream-$k.m3u8"; done
for d in cover-png-5600 cover-png-6000 cover-jpg-3000 cover-truncated; do measure "$d" 8 hand_over "$media/$d/Song.wav"; done
measure "socket-19000-idle" 9 flood 19000
drop() { /usr/bin/python3 "$(dirname "$0")/../../tests/e2e/xdnd_drop.py" "$(xdotool search --onlyvisible --pid "$player_pid" | head -1)" "$@" &>/dev/null & }
START_WITH=$huge/zero/zero.mp3 measure "zero-200mb-mp3-start" 8 true
measure "zero-200mb-mp3-handed" 8 hand_over "$huge/zero/zero.mp3"
measure "zero-200mb-mp3-dropped" 8 drop "$huge/zero/zero.mp3"
measure "cue-10000-files" 30 hand_over "$huge/cue/big.cue"
measure "m3u-1000000-lines" 30 hand_over "$huge/list/long.m3u"
measure "m3u-1000000-dropped" 30 drop "$huge/list/long.m3u"
START_WITH=$huge/list/long.m3u measure "m3u-1000000-start" 30 true
measure "folder-50000-dropped" 20 drop "$huge/folder"
kill "$server" 2>/dev/null
rm -rf "$work"
