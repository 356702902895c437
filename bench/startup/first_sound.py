#!/usr/bin/env python3
"""Milliseconds from a byte offset of a 44.1 kHz s16 stereo recording to its first sound, or -1.

usage: first_sound.py RECORDING BYTE_OFFSET
"""
import struct
import sys

d = open(sys.argv[1], 'rb').read(); b0 = int(sys.argv[2]) // 4 * 4
n = len(d) // 4
left = struct.unpack('<%dh' % (n * 2), d[:n * 4])[0::2]
first = next((i for i in range(b0 // 4, len(left)) if abs(left[i]) > 300), None)
print(-1 if first is None else round((first - b0 // 4) * 1000 / 44100))
