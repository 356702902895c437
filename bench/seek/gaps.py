#!/usr/bin/env python3
"""Silence at seeks: tavix-audio plays a sweep on a float null sink and jumps six times, 0.6 s apart;
the sink's monitor is recorded. Prints, per file and run, every silence of 2 ms or more inside the
sound (ms, and whether a jump lies within 50 ms of its end: a seek's gap) and how far each jump's
new sound lies from its target in FFmpeg's decode (ms, + late).

usage: gaps.py BIN WORK RUNS [NAME...]   (names from bench/accuracy's corpus; default PCM and AAC)
Needs a PulseAudio server: run it under scripts/test-env.sh, which starts a private one.
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'accuracy'))
import accuracy as acc  # noqa: E402  (the corpus, the sink and the sweep's locator)

# (seconds after the start, target in the file)
JUMPS = [(0.6, 3.0), (1.2, 1.0), (1.8, 4.5), (2.4, 2.0), (3.0, 0.5), (3.6, 4.0)]
MIN_SILENCE_MS = 2


def silences(left, first, last, rate):
    out, run = [], 0
    for i in range(first, last):
        if abs(left[i]) < 1e-4:
            run += 1
            continue
        if run * 1000 >= MIN_SILENCE_MS * rate:
            out.append((i - run, i))
        run = 0
    return out


def jumps(rec, ref, chans, rate, first, last):
    """(frame of the recording, file frame) where the recording stops following the file."""
    out, prev, step = [], None, rate // 100
    for at in range(first, last - rate // 25, step):
        pos = acc.where_from(rec, ref, chans, rate, at)
        if pos is None:
            continue
        if prev is not None and abs((pos - at) - prev) > step // 2:
            out.append((at, pos))
        prev = pos - at
    return out


def measure(bin_dir, work, name, rate, chans):
    path = os.path.join(work, 'corpus', name)
    ref, _ = acc.ffmpeg_decode(path, chans)
    sink = acc.Sink(rate, chans, 'float32le')
    raw = os.path.join(work, 'gaps.raw')
    try:
        rec = sink.record(raw)
        acc.wait_recording(raw, rate * chans * 4 // 5)
        acc.run([os.path.join(bin_dir, 'tavix-audio'), 'play', path, '--seconds', '4.4', '--script',
                 ','.join('%g:seek=%g' % j for j in JUMPS)], timeout=60)
        time.sleep(0.5)
        acc.stop(rec)
    finally:
        sink.close()
    got = acc.read_recording(raw, 'float32le')
    first, last = acc.sound_runs(got, chans, rate)
    if first is None:
        return 'silent', ''
    found = jumps(got, ref, chans, rate, first, last)
    quiet = silences(got[0::chans], first, last, rate)
    near = rate // 20
    gaps = ' '.join('%.0f%s' % ((b - a) * 1000 / rate, '@seek' if any(0 <= j - b <= near for j, _ in found) else '')
                    for a, b in quiet) or '-'
    errs = []
    for at, pos in found:
        targets = [t for _, t in JUMPS if abs(pos / rate - t) < 0.2]
        if targets:
            errs.append('%+.0f' % ((pos / rate - targets[0]) * 1000))
    return gaps, ' '.join(errs)


def main():
    bin_dir, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    names = sys.argv[4:] or ['pcm-s16.wav', 'aac.m4a', 'aac-adts.aac']
    acc.make_corpus(os.path.join(work, 'corpus'))
    print('%-14s %4s  %-28s %s' % ('file', 'run', 'silences ms', 'jumps: first found past target, ms (10 ms steps)'))
    for k in range(runs):
        for name, rate, chans, _ in acc.CORPUS:
            if name in names:
                gaps, errs = measure(bin_dir, work, name, rate, chans)
                print('%-14s %4d  %-28s %s' % (name, k + 1, gaps, errs))
                sys.stdout.flush()


if __name__ == '__main__':
    main()
