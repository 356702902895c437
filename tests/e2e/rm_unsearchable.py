#!/usr/bin/env python3
"""A RealMedia file whose packets can be searched neither by the demuxer (none is marked as a key) nor
by walking their headers (the data chunk's size is too short for the first): a seek in it decodes its
way from the start. The packets themselves, and so the sound, stay as they were.

usage: rm_unsearchable.py IN.rm OUT.rm
"""
import struct
import sys

d = bytearray(open(sys.argv[1], 'rb').read())
data = d.find(b'DATA')
size = struct.unpack('>I', d[data + 4:data + 8])[0]
p = data + 18  # "DATA", size, version, packet count, next chunk
while p + 12 <= data + size:
    length = struct.unpack('>H', d[p + 2:p + 4])[0]
    if length <= 12:
        break
    d[p + 11] = 0  # the packet's flags
    p += length
d[data + 4:data + 8] = struct.pack('>I', 19)
open(sys.argv[2], 'wb').write(d)
