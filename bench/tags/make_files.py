#!/usr/bin/python3
"""Makes the benchmark's files once: COUNT copies of a short MP3, each with an ID3v2 tag (2.3 and
2.4 alternating) holding the six common fields and a 20 KB cover."""
import os, random, shutil, subprocess, sys
from mutagen.id3 import ID3, TPE1, TIT2, TALB, TRCK, TCON, TDRC, APIC

folder, count = sys.argv[1], int(sys.argv[2])
os.makedirs(folder, exist_ok=True)
base = os.path.join(folder, "base.mp3")
if not os.path.exists(base):
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=duration=1", "-c:a", "libmp3lame",
                    "-b:a", "64k", "-id3v2_version", "0", base], check=True)
rng = random.Random(4)
cover = b"\xff\xd8\xff\xe0" + bytes(rng.getrandbits(8) for _ in range(20 * 1024 - 6)) + b"\xff\xd9"
for i in range(count):
    path = os.path.join(folder, "track%05d.mp3" % i)
    shutil.copyfile(base, path)
    t = ID3()
    enc = 1 if i % 2 == 0 else 3
    t.add(TPE1(encoding=enc, text=["Artist %d" % (i % 50)]))
    t.add(TIT2(encoding=enc, text=["Title number %d" % i]))
    t.add(TALB(encoding=enc, text=["Album %d" % (i % 300)]))
    t.add(TRCK(encoding=enc, text=["%d/12" % (i % 12 + 1)]))
    t.add(TCON(encoding=enc, text=["Ambient"]))
    t.add(TDRC(encoding=enc, text=["%d" % (1980 + i % 40)]))
    t.add(APIC(encoding=0, mime="image/jpeg", type=3, desc="", data=cover))
    t.save(path, v2_version=3 if i % 2 == 0 else 4)
os.remove(base)
