# Recording the null sink and reading frequencies and levels from the recording.
REC_PID=
record_start() {
  local sink=${TAVIX_TEST_SINK:-tavix_null}
  parec --latency-msec=20 -d "$sink.monitor" --raw --format=s16le --rate=44100 --channels=2 >"$1" &
  REC_PID=$!
  E2E_PIDS+=($REC_PID)
  # An idle null sink renders ahead in blocks of two seconds and takes up the recorder's latency
  # only with its next block: with the recorder attached and nothing else on the sink, a suspend
  # and a resume start it afresh on that latency.
  if wait_for 5 recorder_attached && [ "$(pactl list short source-outputs | wc -l)" = 1 ] \
    && [ -z "$(pactl list short sink-inputs)" ]; then
    pactl suspend-sink "$sink" 1 && pactl suspend-sink "$sink" 0
  fi
  # the monitor delivers only once the recorder is connected: wait for its first samples
  local end=$(( ${EPOCHREALTIME//[!0-9]/} + 5000000 ))
  while [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -lt 17640 ] && [ "${EPOCHREALTIME//[!0-9]/}" -lt "$end" ]; do sleep 0.02; done
}
recorder_attached() { pactl list source-outputs | grep -q "application.process.id = \"$REC_PID\""; }
record_stop() { kill "$REC_PID" 2>/dev/null; wait "$REC_PID" 2>/dev/null; }

# record_play RECORDING DIR LOCATION [SECONDS]: the sink recorded while the player in DIR plays
# LOCATION in a temporary list (add_to_list=0), until the program ends with it within SECONDS (10 by
# default); sets $pid, the player's process, whose status `wait` gives
record_play() {
  local rec=$1 dir=$2 location=$3 limit=${4:-10}
  record_start "$rec"
  "$dir/tavix" "$location" >>"$E2E_TMP/player.log" 2>&1 &
  pid=$!; E2E_PIDS+=($pid)
  wait_for 15 grep -q "^Play " "$TAVIX_TEST_TRACE" || fail "$location did not play: $(cat "$TAVIX_TEST_TRACE")"
  wait_for "$limit" gone "$pid" || fail "$location: the player did not end: $(cat "$TAVIX_TEST_TRACE")"
  record_stop
}

# dominant_freq FILE START LENGTH [CHANNEL]: the strongest frequency (Hz) of the left channel (or
# CHANNEL 1, the right), 100..1500 Hz, in a window of the recording (seconds from its first
# non-silent sample of the left channel); 0 when there is no sound.
dominant_freq() {
  python3 - "$@" <<'PY'
import sys, struct, math
path, start, length = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
channel = int(sys.argv[4]) if len(sys.argv) > 4 else 0
data = open(path, 'rb').read()
n = len(data) // 4
frames = struct.unpack('<%dh' % (n * 2), data[:n * 4])
left = frames[0::2]
first = next((i for i, v in enumerate(left) if abs(v) > 300), None)
if first is None:
    print(0); sys.exit()
a = first + int(start * 44100)
seg = frames[channel::2][a:a + min(int(length * 44100), 8820)]
if len(seg) < 4410:
    print(0); sys.exit()
def power(f):  # Goertzel
    w = 2 * math.cos(2 * math.pi * f / 44100); s1 = s2 = 0.0
    for x in seg:
        s1, s2 = x + w * s1 - s2, s1
    return s1 * s1 + s2 * s2 - w * s1 * s2
best = max(range(100, 1500, 5), key=power)
print(max(range(best - 5, best + 6), key=power))
PY
}
check_freq() { [ "$1" -ge $(( $2 - 8 )) ] && [ "$1" -le $(( $2 + 8 )) ]; }

# rms FILE START LENGTH: RMS level of the left channel from START seconds of the file
rms() {
  python3 - "$@" <<'PY'
import sys, struct, math
path, start, length = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
data = open(path, 'rb').read()
n = len(data) // 4
left = struct.unpack('<%dh' % (n * 2), data[:n * 4])[0::2]
a = int(start * 44100); seg = left[a:a + int(length * 44100)]
print(int(math.sqrt(sum(v * v for v in seg) / len(seg))) if seg else 0)
PY
}

# rms_from_onset FILE LENGTH: RMS of the left channel over LENGTH seconds from the first sound (a
# player that starts late on a loaded machine is measured on its sound, not on the silence before it)
rms_from_onset() {
  python3 - "$@" <<'PY'
import sys, struct, math
path, length = sys.argv[1], float(sys.argv[2])
data = open(path, 'rb').read()
n = len(data) // 4
left = struct.unpack('<%dh' % (n * 2), data[:n * 4])[0::2]
a = next((i for i, v in enumerate(left) if abs(v) > 30), len(left))
seg = left[a:a + int(length * 44100)]
print(int(math.sqrt(sum(v * v for v in seg) / len(seg))) if seg else 0)
PY
}

# heard_seconds FILE: seconds from the first to the last loud 10 ms of the recording's left channel
heard_seconds() {
  python3 - "$1" <<'PY'
import sys, struct
d = open(sys.argv[1], 'rb').read(); n = len(d) // 4
left = struct.unpack('<%dh' % (n * 2), d[:n * 4])[0::2]
loud = [i for i in range(0, len(left), 441) if max(abs(v) for v in left[i:i + 441]) > 1000]
print('%.2f' % ((loud[-1] - loud[0]) / 44100 if loud else 0))
PY
}
# heard_for FILE SECONDS: the recording holds at least SECONDS of sound (for use with wait_for)
heard_for() { within "$(heard_seconds "$1")" "$2" 1e9; }
# within VALUE LOW HIGH: LOW <= VALUE <= HIGH for decimal numbers
within() { python3 -c "import sys; sys.exit(0 if $2 <= $1 <= $3 else 1)"; }

# start_idle_player DIR: starts the player without a file and waits for its window; PLAYER_PID is set.
start_idle_player() {
  "$1/tavix" >"$E2E_TMP/idle-$$.log" 2>&1 &
  PLAYER_PID=$!; E2E_PIDS+=($PLAYER_PID)
  wait_for 10 grep -q "^Started" "$TAVIX_TEST_TRACE" || fail "player did not start"
  wait_for 10 xdotool search --onlyvisible --name "^Tavix\$" || fail "no window"
}

# stream_format PID: the sample format, channels and rate of the process's sink input
# ("s16le 2ch 44100Hz", the one line of a sink input ending that way); empty without one
stream_format() {
  pactl list sink-inputs | awk -v pid="\"$1\"" '
    /^Sink Input #/ { if (ours) print format; ours = 0 }
    / [0-9]+ch [0-9]+Hz$/ { format = $(NF - 2) " " $(NF - 1) " " $NF }
    $1 == "application.process.id" && $3 == pid { ours = 1 }
    END { if (ours) print format }'
}

# tone_list SECONDS FREQ...: "Tone 1.wav", "Tone 2.wav"... of those frequencies in $music
# ($E2E_TMP/music), and the playlist $E2E_TMP/tones.m3u8 of them in that order
tone_list() {
  local seconds=$1 i=0 f
  shift
  music=$E2E_TMP/music
  mkdir -p "$music"
  printf '#EXTM3U\n' >"$E2E_TMP/tones.m3u8"
  for f in "$@"; do
    i=$((i + 1))
    sox -n -r 44100 -c 2 "$music/Tone $i.wav" synth "$seconds" sine "$f" gain -6 || fail "sox"
    printf '%s\n' "$music/Tone $i.wav" >>"$E2E_TMP/tones.m3u8"
  done
}
