#!/usr/bin/env python3
"""Length, seek and output accuracy of every format, against FFmpeg's own decode.

usage: accuracy.py BIN WORK [NAME...]

The corpus is a rising sine sweep per format (each channel at its own level), so that any stretch of
sound tells where in the file it comes from. Per file:
  decode   tavix-audio decode against ffmpeg's decode: frames more (+) or fewer (-), and whether
           every sample is the same (max difference otherwise)
  length   the length the engine reports against the decoded length, ms
  seeks    tavix-audio plays the file on a float null sink and seeks at 25/50/90 % and 1 s before
           the end; what the sink's monitor records after the jump is found in ffmpeg's decode:
           the error in ms (+ late, - early), "F" for a seek reported as failed, "S" for silence
           after a seek reported as done; "gap" is the longest silence at a jump, ms
  s16/flt  the player (bin/tavix) plays the whole file on a null sink of the file's rate and
           channels at 16 bits and at float; what the monitor records against ffmpeg's decode
           (converted to 16 bits for the 16-bit sink): the sound missing at the start and the end
           (ms), and the share of samples that differ
Needs a PulseAudio server and an X display (bench/accuracy/run.sh starts private ones).
"""
import array
import math
import os
import shutil
import signal
import subprocess
import sys
import time

SECONDS = 6
F0, K = 200.0, 150.0  # Hz at the start, Hz per second
SWEEP = 'cos(2*PI*(%g*t+%g*t*t))' % (F0, K / 2)

# name, rate, channels, ffmpeg encoding options (the file's extension comes from the name)
CORPUS = [
    ('pcm-u8.wav', 44100, 2, ['-c:a', 'pcm_u8']),
    ('pcm-s16.wav', 44100, 2, ['-c:a', 'pcm_s16le']),
    ('pcm-s24.wav', 44100, 2, ['-c:a', 'pcm_s24le']),
    ('pcm-s32.wav', 44100, 2, ['-c:a', 'pcm_s32le']),
    ('pcm-f32.wav', 44100, 2, ['-c:a', 'pcm_f32le']),
    ('pcm-f64.wav', 44100, 2, ['-c:a', 'pcm_f64le']),
    ('mulaw.wav', 8000, 1, ['-c:a', 'pcm_mulaw']),
    ('ima-adpcm.wav', 44100, 2, ['-c:a', 'adpcm_ima_wav']),
    ('ms-adpcm.wav', 44100, 2, ['-c:a', 'adpcm_ms']),
    ('gsm.wav', 8000, 1, ['-c:a', 'libgsm_ms']),
    ('aiff-16.aiff', 44100, 2, ['-c:a', 'pcm_s16be']),
    ('aiff-24.aiff', 48000, 2, ['-c:a', 'pcm_s24be']),
    ('flac-16.flac', 44100, 2, ['-c:a', 'flac']),
    ('flac-24-96k-mono.flac', 96000, 1, ['-c:a', 'flac', '-sample_fmt', 's32']),
    ('flac-6ch.flac', 48000, 6, ['-c:a', 'flac']),
    ('alac.m4a', 44100, 2, ['-c:a', 'alac']),
    ('wavpack.wv', 44100, 2, ['-c:a', 'wavpack']),
    ('tta.tta', 44100, 2, ['-c:a', 'tta']),
    ('mp3-cbr.mp3', 44100, 2, ['-c:a', 'libmp3lame', '-b:a', '192k']),
    ('mp3-cbr-noxing.mp3', 44100, 2, ['-c:a', 'libmp3lame', '-b:a', '192k', '-write_xing', '0']),
    ('mp3-vbr.mp3', 44100, 2, ['-c:a', 'libmp3lame', '-q:a', '2']),
    ('mp3-vbr-noxing.mp3', 44100, 2, ['-c:a', 'libmp3lame', '-q:a', '2', '-write_xing', '0']),
    ('mp3-vbr-q4-noxing.mp3', 44100, 2, ['-c:a', 'libmp3lame', '-q:a', '4', '-write_xing', '0']),
    ('mp2.mp2', 44100, 2, ['-c:a', 'mp2', '-b:a', '192k']),
    ('aac.m4a', 44100, 2, ['-c:a', 'aac', '-b:a', '160k']),
    ('aac-adts.aac', 44100, 2, ['-c:a', 'aac', '-b:a', '160k', '-f', 'adts']),
    ('vorbis.ogg', 44100, 2, ['-c:a', 'libvorbis', '-q:a', '5']),
    ('opus.opus', 48000, 2, ['-c:a', 'libopus', '-b:a', '128k']),
    ('ac3.ac3', 48000, 2, ['-c:a', 'ac3', '-b:a', '192k']),
    ('wma-v1.wma', 44100, 2, ['-c:a', 'wmav1', '-b:a', '128k']),
    ('wma-v2.wma', 44100, 2, ['-c:a', 'wmav2', '-b:a', '128k']),
    ('realmedia.rm', 44100, 2, ['-c:a', 'ac3', '-b:a', '192k', '-f', 'rm']),
    ('realmedia-aac.rm', 44100, 2, ['-c:a', 'aac', '-b:a', '128k', '-f', 'rm']),
    ('realaudio-1.ra', 8000, 1, ['-c:a', 'real_144', '-f', 'rm']),
]

# Channel maps of the WAVE order for the sinks (PulseAudio's own default for 6 puts the rear pair third).
WAVE_MAPS = {6: 'front-left,front-right,front-center,lfe,rear-left,rear-right'}

SEEKS = [('25%', 0.25), ('50%', 0.5), ('90%', 0.9), ('end-1s', None)]


def run(args, **kw):
    kw.setdefault("text", True)
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)


def make_corpus(work):
    os.makedirs(work, exist_ok=True)
    for name, rate, chans, opts in CORPUS:
        path = os.path.join(work, name)
        if os.path.exists(path):
            continue
        expr = '|'.join('%.2f*%s' % (0.5 - 0.05 * c, SWEEP) for c in range(chans))
        r = run(['ffmpeg', '-v', 'error', '-y', '-f', 'lavfi', '-i',
                 'aevalsrc=%s:s=%d:d=%d' % (expr, rate, SECONDS), '-ac', str(chans)] + opts + [path])
        if r.returncode:
            print('bench: could not make %s: %s' % (name, r.stderr.strip()), file=sys.stderr)


def ffmpeg_decode(path, chans):
    """FFmpeg's decode as interleaved floats, and its 16-bit conversion."""
    f = run(['ffmpeg', '-v', 'error', '-i', path, '-f', 'f32le', '-ac', str(chans), '-'], text=False).stdout
    s = run(['ffmpeg', '-v', 'error', '-i', path, '-f', 's16le', '-ac', str(chans), '-'], text=False).stdout
    a, b = array.array('f'), array.array('h')
    a.frombytes(f[:len(f) // 4 * 4])
    b.frombytes(s[:len(s) // 2 * 2])
    return a, b


def read_wav_float(path):
    data = open(path, 'rb').read()
    pos = 12
    while pos + 8 <= len(data):
        cid = data[pos:pos + 4]
        size = int.from_bytes(data[pos + 4:pos + 8], 'little')
        if cid == b'data':
            body = data[pos + 8:pos + 8 + size]
            a = array.array('f')
            a.frombytes(body[:len(body) // 4 * 4])
            return a
        pos += 8 + size + (size & 1)
    return array.array('f')


# --- a null sink of the file's own format, the default while it is measured
class Sink:
    def __init__(self, rate, chans, fmt):
        self.name = 'bench_%s_%d_%d' % (fmt.replace('le', ''), rate, chans)
        self.fmt, self.rate, self.chans = fmt, rate, chans
        args = ['pactl', 'load-module', 'module-null-sink', 'sink_name=' + self.name,
                'format=' + fmt, 'rate=%d' % rate, 'channels=%d' % chans]
        if chans in WAVE_MAPS:  # the order the player and FFmpeg give channels in, not PulseAudio's default
            args.append('channel_map=' + WAVE_MAPS[chans])
        r = run(args)
        self.module = r.stdout.strip()
        run(['pactl', 'set-default-sink', self.name])
        run(['pactl', 'set-sink-volume', self.name, '100%'])

    def record(self, path):
        return subprocess.Popen(['parec', '--latency-msec=20', '-d', self.name + '.monitor', '--raw',
                                 '--format=' + self.fmt, '--rate=%d' % self.rate,
                                 '--channels=%d' % self.chans], stdout=open(path, 'wb'))

    def close(self):
        run(['pactl', 'unload-module', self.module])


def stop(proc):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def read_recording(path, fmt):
    a = array.array('f' if fmt.startswith('float') else 'h')
    d = open(path, 'rb').read()
    a.frombytes(d[:len(d) // a.itemsize * a.itemsize])
    if a.typecode == 'h':
        return array.array('f', (v / 32768.0 for v in a))
    return a


def wait_recording(path, nbytes, limit=5.0):
    end = time.time() + limit
    while time.time() < end and (not os.path.exists(path) or os.path.getsize(path) < nbytes):
        time.sleep(0.02)


# --- where a stretch of sound comes from in the sweep
def pitch(xs, rate):
    c = [i - 1 + xs[i - 1] / (xs[i - 1] - xs[i]) for i in range(1, len(xs)) if xs[i - 1] < 0 <= xs[i]]
    return (len(c) - 1) * rate / (c[-1] - c[0]) if len(c) > 4 else None


def locate(rec, ref, chans, rate, at, guess, span):
    """The file frame whose samples best match the recording's frames from `at` (left channel),
    searched within `span` frames of `guess`."""
    n = min(256, (len(rec) // chans) - at)
    best, where = None, None
    lo, hi = max(0, guess - span), min(len(ref) // chans - n, guess + span)
    seg = [rec[(at + i) * chans] for i in range(0, n, 2)]
    for f in range(lo, hi + 1):
        e = 0.0
        for k, v in enumerate(seg):
            d = v - ref[(f + 2 * k) * chans]
            e += d * d
            if best is not None and e >= best:
                break
        if best is None or e < best:
            best, where = e, f
    return where, (best or 0.0) / max(1, len(seg))


def sound_runs(rec, chans, rate, floor=0.02):
    """Frames of the left channel louder than floor: (first, last) of the whole sound."""
    left = rec[0::chans]
    loud = [i for i in range(len(left)) if abs(left[i]) > floor]
    return (loud[0], loud[-1]) if loud else (None, None)


def seek_error(rec, ref, chans, rate, target):
    """ms between the target and where the sound after the jump starts, and the longest silence (ms)
    within the sound heard; None when the sound after the jump is no part of the file."""
    left = rec[0::chans]
    first, last = sound_runs(rec, chans, rate)
    if first is None:
        return None, None
    # a stretch well after the jump tells where it comes from; walking back while the recording
    # follows the file finds the first frame after the jump
    probe = max(first, last - rate // 5)
    pos = where_from(rec, ref, chans, rate, probe)
    if pos is None:
        return None, None
    offset = pos - probe
    j = probe
    while j > first and 0 <= j - 1 + offset and abs(left[j - 1] - ref[(j - 1 + offset) * chans]) < 0.02:
        j -= 1
    gap, run = 0, 0
    for i in range(first, last):
        run = run + 1 if abs(left[i]) < 1e-4 else 0
        gap = max(gap, run)
    return (j + offset - target) * 1000.0 / rate, gap * 1000.0 / rate


def measure_seeks(bin_dir, path, rate, chans, ref, length_s, work):
    sink = Sink(rate, chans, 'float32le')
    out, gaps = [], []
    try:
        for label, frac in SEEKS:
            t = length_s * frac if frac is not None else length_s - 1.0
            raw = os.path.join(work, 'seek.raw')
            rec = sink.record(raw)
            wait_recording(raw, rate * chans * 4 // 5)
            r = run([os.path.join(bin_dir, 'tavix-audio'), 'play', path, '--seconds', '1.6',
                     '--script', '0.5:seek=%.3f' % t], timeout=30)
            time.sleep(0.5)
            stop(rec)
            if 'ok=0' in r.stdout:
                out.append('F')
                continue
            err, gap = seek_error(read_recording(raw, 'float32le'), ref, chans, rate, int(round(t * rate)))
            if err is None:
                out.append('S')
                continue
            out.append('%+.0f' % err)
            gaps.append(gap)
    finally:
        sink.close()
    return out, (max(gaps) if gaps else 0.0)


def where_from(rec, ref, chans, rate, at):
    """The file frame the recording's frame `at` comes from: from the sweep's pitch, then to the
    sample by matching; None when it matches nowhere near."""
    left = rec[0::chans]
    w = rate // 25
    f = pitch(left[at:at + w], rate)
    if not f:
        return None
    guess = int(((f - F0) / K) * rate) - w // 2
    # A decode that begins with the encoder's delay (an MP3 without a header giving it: 1,105
    # frames) holds the sweep that much later than its pitch tells; a narrower search settles on a
    # neighbouring cycle, and the place found is wrong by whole cycles.
    pos, err = locate(rec, ref, chans, rate, at, guess, rate // 10)
    return pos if err < 0.01 else None


def measure_player(bin_dir, path, rate, chans, ref, ref16, fmt, work):
    """ms missing at the start, ms missing at the end, % of samples that differ."""
    player = os.path.join(work, 'player')
    shutil.rmtree(player, ignore_errors=True)
    os.makedirs(player)
    shutil.copy(os.path.join(bin_dir, 'tavix'), player)
    trace = os.path.join(work, 'trace.txt')
    open(trace, 'w').close()
    sink = Sink(rate, chans, fmt)
    raw = os.path.join(work, 'play.raw')
    try:
        rec = sink.record(raw)
        wait_recording(raw, rate * chans // 5)
        env = dict(os.environ, TAVIX_TEST_TRACE=trace)
        p = subprocess.Popen([os.path.join(player, 'tavix'), path], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.time() + SECONDS + 15
        while time.time() < end and 'End ' not in open(trace).read() and p.poll() is None:
            time.sleep(0.05)
        time.sleep(0.5)
        stop(p)
        stop(rec)
    finally:
        sink.close()
    got = read_recording(raw, fmt)
    want = ref if fmt.startswith('float') else array.array('f', (v / 32768.0 for v in ref16))
    frames = len(want) // chans
    first, last = sound_runs(got, chans, rate, 0.001)
    wfirst, wlast = sound_runs(want, chans, rate, 0.001)
    if first is None:
        return None
    # the first sound heard is the file's first, unless the start was cut: then the sweep says where
    pos, err = locate(got, want, chans, rate, first, wfirst, 4)
    if err > 1e-4:
        pos = where_from(got, want, chans, rate, first + rate // 20)
        if pos is None:
            return None
        pos -= rate // 20
    offset = first - pos
    head = (pos - wfirst) * 1000.0 / rate
    tail = max(0.0, ((wlast + offset) - last) * 1000.0 / rate)
    # a 16-bit sink must give FFmpeg's own 16-bit conversion exactly; a float one the decode
    step = 0.5 / 32768 if not fmt.startswith('float') else 1e-6
    lo, hi = max(first, offset), min(last + 1, frames + offset)
    a = got[lo * chans:hi * chans]
    b = want[(lo - offset) * chans:(hi - offset) * chans]
    differ = sum(1 for x, y in zip(a, b) if abs(x - y) > step)
    return head, tail, 100.0 * differ / max(1, len(a))


def main():
    bin_dir, work = sys.argv[1], sys.argv[2]
    only = set(sys.argv[3:])
    corpus = os.path.join(work, 'corpus')
    make_corpus(corpus)
    tool = os.path.join(bin_dir, 'tavix-audio')
    print('%-22s %8s %9s %6s | %6s %6s %6s %6s %5s | %-16s | %-16s' % (
        'file', 'decode', 'exact', 'len', '25%', '50%', '90%', 'end-1s', 'gap', 's16 head/tail/diff', 'flt head/tail/diff'))
    for name, rate, chans, _ in CORPUS:
        if only and name not in only:
            continue
        path = os.path.join(corpus, name)
        if not os.path.exists(path):
            continue
        ref, ref16 = ffmpeg_decode(path, chans)
        frames = len(ref) // chans
        dec = os.path.join(work, 'dec.wav')
        r = run([tool, 'decode', path, '-o', dec])
        if r.returncode:
            decode, exact = 'fails', '-'
        else:
            got = read_wav_float(dec)
            decode = '%+d' % (len(got) // chans - frames)
            n = min(len(got), len(ref))
            worst = max((abs(got[i] - ref[i]) for i in range(n)), default=0.0)
            exact = 'yes' if worst == 0 and len(got) == len(ref) else '%.1e' % worst
        r = run([tool, 'length', path])
        length = '%+.0f' % ((float(r.stdout) - frames / rate) * 1000) if r.returncode == 0 else 'none'
        seeks, gap = measure_seeks(bin_dir, path, rate, chans, ref, frames / rate, work)
        played = []
        for fmt in ('s16le', 'float32le'):
            m = measure_player(bin_dir, path, rate, chans, ref, ref16, fmt, work)
            played.append('silent' if m is None else '%.0f/%.0f/%.1f%%' % m)
        print('%-22s %8s %9s %6s | %6s %6s %6s %6s %5.0f | %-16s | %-16s' % (
            name, decode, exact, length, *seeks, gap, *played))
        sys.stdout.flush()


if __name__ == '__main__':
    main()
