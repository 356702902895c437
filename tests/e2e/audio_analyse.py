#!/usr/bin/env python3
"""Reads raw float32 stereo recordings (parec) or WAV files and reports levels and pitch.

usage: audio_analyse.py FILE windows [--rate R] [--win SECONDS]   -> one line per window: start rms_db freq
(any mode reads the left channel, or the one --channel C names)
       audio_analyse.py FILE tone START END [--rate R]            -> rms_db and frequency of a span
       audio_analyse.py FILE segments [--rate R] [--floor DB]     -> one line per run of sound: start end freq
       audio_analyse.py FILE jump DECODE.wav [--rate R] [--chans N] [--near] -> where in DECODE the sound
           after the recording's last jump starts, s (the recording at DECODE's own rate and format, so
           that its samples are DECODE's; --near: a recording that passed a resampler, its samples
           near DECODE's, to 5 ms)
"""
import math
import struct
import sys


def load(path, rate, channel=0, chans=2):
    data = open(path, 'rb').read()
    if data[:4] == b'RIFF':
        # walk the chunks: fmt then data
        pos, fmt = 12, None
        while pos + 8 <= len(data):
            cid, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
            if cid == b'fmt ':
                tag, chans, rate = struct.unpack('<HHI', data[pos + 8:pos + 16])
                bits = struct.unpack('<H', data[pos + 22:pos + 24])[0]
                fmt = (tag, bits)
            elif cid == b'data':
                body = data[pos + 8:pos + 8 + size]
                break
            pos += 8 + size + (size & 1)
        tag, bits = fmt
        if tag == 3:
            samples = struct.unpack('<%df' % (len(body) // 4), body[:len(body) // 4 * 4])
        else:
            samples = [v / 32768.0 for v in struct.unpack('<%dh' % (len(body) // 2), body[:len(body) // 2 * 2])]
    else:
        samples = struct.unpack('<%df' % (len(data) // 4), data[:len(data) // 4 * 4])
    mono = [samples[i + channel] for i in range(0, len(samples) - chans + 1, chans)]
    return mono, rate


def rms_db(xs):
    if not xs:
        return -200.0
    r = math.sqrt(sum(x * x for x in xs) / len(xs))
    return 20 * math.log10(r) if r > 0 else -200.0


def freq(xs, rate):
    # rising zero crossings with linear interpolation
    cross = []
    for i in range(1, len(xs)):
        if xs[i - 1] < 0 <= xs[i]:
            d = xs[i] - xs[i - 1]
            cross.append(i - 1 + (-xs[i - 1] / d if d else 0))
    if len(cross) < 3:
        return 0.0
    return (len(cross) - 1) * rate / (cross[-1] - cross[0])


def segments(mono, rate, floor_db):
    """Runs of sound louder than floor_db in 10 ms blocks, their edges found to the sample."""
    block = rate // 100
    loud = [rms_db(mono[i:i + block]) > floor_db for i in range(0, len(mono) - block + 1, block)]
    level = 10 ** (floor_db / 20)
    runs, i = [], 0
    while i < len(loud):
        if not loud[i]:
            i += 1
            continue
        j = i
        while j < len(loud) and loud[j]:
            j += 1
        a, b = max(i - 1, 0) * block, min((j + 1) * block, len(mono))
        first = next((k for k in range(a, b) if abs(mono[k]) > level), a)
        last = next((k for k in range(b - 1, a - 1, -1) if abs(mono[k]) > level), b - 1)
        runs.append((first / rate, (last + 1) / rate, freq(mono[first:last + 1], rate)))
        i = j
    return runs


def jump(rec, ref, rate, near=False):
    """The position in ref (s) where the recording's last stretch of ref's own samples starts: a
    stretch near the recording's end is found in ref, then followed back 5 ms at a time while it
    matches; None when the end matches nowhere."""
    loud = [i for i, v in enumerate(rec) if abs(v) > 0.01]
    if not loud:
        return None
    n = rate // 40
    at = max(loud[0], loud[-1] - rate // 4)
    seg = rec[at:at + n]
    best, where = None, None
    for f in range(len(ref) - n):
        e = 0.0
        for k in range(n):
            d = seg[k] - ref[f + k]
            e += d * d
            if best is not None and e >= best:
                break
        if best is None or e < best:
            best, where = e, f
    if best > (0.01 * sum(v * v for v in seg) if near else 1e-6 * n):
        return None
    off, block = where - at, rate // 200
    # unrelated sound differs by about twice its energy; resampled sound by a part of it
    differ = 1.0 if near else 0.25

    def matches(k):
        if k + off < 0:
            return False
        a, b = rec[k:k + block], ref[k + off:k + off + block]
        return sum((x - y) ** 2 for x, y in zip(a, b)) < differ * max(sum(y * y for y in b), 1e-9)
    j = at
    while j >= block and matches(j - block):
        j -= block
    # to the sample: the first of the block that matches from there on
    while not near and j > 0 and j + off > 0 and abs(rec[j - 1] - ref[j - 1 + off]) < 0.01:
        j -= 1
    return (j + off) / rate


def main():
    path, mode = sys.argv[1], sys.argv[2]
    args = sys.argv[3:]
    rate = 44100
    win = 0.05
    if '--rate' in args:
        rate = int(args[args.index('--rate') + 1])
    if '--win' in args:
        win = float(args[args.index('--win') + 1])
    channel = int(args[args.index('--channel') + 1]) if '--channel' in args else 0
    chans = int(args[args.index('--chans') + 1]) if '--chans' in args else 2
    mono, rate = load(path, rate, channel, chans)
    if mode == 'windows':
        n = int(win * rate)
        for i in range(0, len(mono) - n + 1, n):
            w = mono[i:i + n]
            print('%.3f %.1f %.1f' % (i / rate, rms_db(w), freq(w, rate)))
    elif mode == 'segments':
        floor_db = float(args[args.index('--floor') + 1]) if '--floor' in args else -45.0
        for a, b, f in segments(mono, rate, floor_db):
            print('%.3f %.3f %.1f' % (a, b, f))
    elif mode == 'jump':
        at = jump(mono, load(args[0], rate)[0], rate, '--near' in args)
        print('none' if at is None else '%.4f' % at)
    elif mode == 'tone':
        a, b = float(args[0]), float(args[1])
        w = mono[int(a * rate):int(b * rate)]
        print('%.2f %.1f' % (rms_db(w), freq(w, rate)))


if __name__ == '__main__':
    main()
