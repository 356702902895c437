# Recording the null sink and reading frequencies and levels from the recording.
REC_PID=
record_start() {
  parec -d "${TAVIX_TEST_SINK:-tavix_null}.monitor" --raw --format=s16le --rate=44100 --channels=2 >"$1" &
  REC_PID=$!
  E2E_PIDS+=($REC_PID)
  sleep 0.2
}
record_stop() { kill "$REC_PID" 2>/dev/null; wait "$REC_PID" 2>/dev/null; }

# dominant_freq FILE START LENGTH: the strongest frequency (Hz) of the left channel in a window of
# the recording (seconds from its first non-silent sample).
dominant_freq() {
  python3 - "$@" <<'PY'
import sys, struct, math
path, start, length = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
data = open(path, 'rb').read()
n = len(data) // 4
left = struct.unpack('<%dh' % (n * 2), data[:n * 4])[0::2]
first = next((i for i, v in enumerate(left) if abs(v) > 300), None)
if first is None:
    print(0); sys.exit()
a = first + int(start * 44100); b = a + int(length * 44100)
seg = left[a:b]
if len(seg) < 4410:
    print(0); sys.exit()
# zero crossings with interpolation are enough for pure tones
cross = [i + seg[i] / (seg[i] - seg[i + 1]) for i in range(len(seg) - 1) if seg[i] <= 0 < seg[i + 1]]
if len(cross) < 3:
    print(0); sys.exit()
print(round((len(cross) - 1) * 44100 / (cross[-1] - cross[0])))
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
