#!/usr/bin/env bash
# make_seeds.sh OUT: a seed folder per fuzz target under OUT, made with ffmpeg and mutagen, plus the
# shared tag corpus when it is there (TAVIX_CORPUS, else ../shared/corpus beside the checkout).
set -euo pipefail
out=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
corpus=${TAVIX_CORPUS:-$root/../shared/corpus}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for t in id3v1 id3v2 ape ogg opus flac wma mp4 writer playlist cue settings handover decodetext lrc location \
         options mpris versefind cover decode; do
  mkdir -p "$out/$t"
done

tone() { ffmpeg -nostdin -v error -y -f lavfi -i "sine=frequency=440:duration=0.3" -ac 1 -ar 22050 "$@"; }
tags=(-metadata title="Seed Title" -metadata artist="Seed Artist" -metadata album="Seed Album" -metadata track=3)
tone "${tags[@]}" -c:a libmp3lame -b:a 32k -id3v2_version 3 -write_id3v1 1 "$work/v23.mp3"
tone "${tags[@]}" -c:a libmp3lame -b:a 32k -id3v2_version 4 "$work/v24.mp3"
tone "${tags[@]}" -c:a libvorbis -q:a 0 "$work/a.ogg"
tone "${tags[@]}" -c:a libopus -ar 48000 -b:a 16k "$work/a.opus"
tone "${tags[@]}" -c:a flac "$work/a.flac"
tone "${tags[@]}" -c:a wmav2 -b:a 32k "$work/a.wma"
tone "${tags[@]}" -c:a aac -b:a 32k "$work/a.m4a"
/usr/bin/python3 - "$work" <<'PY'
import sys, os, shutil
from mutagen.apev2 import APEv2
from mutagen.flac import FLAC, Picture
w = sys.argv[1]
shutil.copy(os.path.join(w, "v24.mp3"), os.path.join(w, "ape.mp3"))
ape = APEv2()
ape["Title"] = "Seed Title"; ape["Artist"] = "Seed Artist"; ape["Cover Art (Front)"] = b"cover.jpg\0" + b"\xff\xd8" * 40
ape.save(os.path.join(w, "ape.mp3"))
f = FLAC(os.path.join(w, "a.flac"))
p = Picture(); p.type = 3; p.mime = "image/png"; p.data = b"\x89PNG" + b"\0" * 60
f.add_picture(p); f["COMMENT"] = "with a picture"; f.save(padding=lambda info: 200)
PY
cp "$work/v23.mp3" "$work/v24.mp3" "$work/ape.mp3" "$out/id3v2/"
cp "$work/v23.mp3" "$work/ape.mp3" "$out/id3v1/"
cp "$work/ape.mp3" "$out/ape/"
cp "$work/a.ogg" "$out/ogg/"; cp "$work/a.opus" "$work/a.ogg" "$out/opus/"
cp "$work/a.flac" "$out/flac/"; cp "$work/a.wma" "$out/wma/"; cp "$work/a.m4a" "$out/mp4/"
# the writer's first byte picks the format, in the order of its table
i=0
for f in v24.mp3 ape.mp3 v23.mp3 a.ogg a.flac a.wma; do
  { printf "\\x$(printf %02x $i)"; cat "$work/$f"; } > "$out/writer/$i-$f"
  i=$((i + 1))
done

# decode: the first byte picks the extension (in the order of the target's table). Streams that
# change shape part-way: joined MP3s of other channel counts and rates, chained Ogg streams.
part() { ffmpeg -nostdin -v error -y -f lavfi -i "sine=frequency=$1:duration=0.3" "${@:2}"; }
part 440 -ac 1 -ar 22050 -c:a libmp3lame -b:a 32k "$work/m1.mp3"
part 660 -ac 2 -ar 22050 -c:a libmp3lame -b:a 32k "$work/m2.mp3"
part 880 -ac 2 -ar 32000 -c:a libmp3lame -b:a 32k "$work/m3.mp3"
part 440 -ac 1 -ar 22050 -c:a libvorbis -q:a 0 "$work/v1.ogg"
part 660 -ac 2 -ar 22050 -c:a libvorbis -q:a 0 "$work/v2.ogg"
part 880 -ac 2 -ar 44100 -c:a libvorbis -q:a 0 "$work/v3.ogg"
part 440 -ac 1 -ar 22050 -c:a pcm_s16le "$work/p.wav"
part 440 -ac 6 -ar 22050 -c:a flac "$work/six.flac"
part 440 -ac 2 -ar 22050 -c:a aac -b:a 32k -f adts "$work/a.aac"
part 440 -ac 2 -ar 32000 -c:a ac3 -b:a 64k "$work/a.ac3"
seed() { local i=$1 name=$2; shift 2; { printf "\\x$(printf %02x "$i")"; cat "$@"; } > "$out/decode/$name"; }
seed 0 mono-stereo.mp3 "$work/m1.mp3" "$work/m2.mp3"
seed 0 stereo-mono-rate.mp3 "$work/m2.mp3" "$work/m1.mp3" "$work/m3.mp3"
seed 1 mono-stereo.ogg "$work/v1.ogg" "$work/v2.ogg" "$work/v3.ogg"
seed 2 a.opus "$work/a.opus"
seed 3 six.flac "$work/six.flac"
seed 4 p.wav "$work/p.wav"
seed 5 a.m4a "$work/a.m4a"
seed 6 a.aac "$work/a.aac"
seed 7 a.wma "$work/a.wma"
seed 10 a.ac3 "$work/a.ac3"

printf '\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:12,Artist - Title\r\n/music/a.mp3\r\nb.flac\r\n/x/s.flac|0|100*T\r\n' > "$out/playlist/a.m3u8"
printf 'a.mp3\nsub\\b.mp3\nhttp://radio.example/stream\n' > "$out/playlist/b.m3u"
# a grouped list of some length: lengths, CUE references, relative and Windows paths, addresses,
# stray comments and legacy bytes, so the fuzzer starts from lists past a few lines
/usr/bin/python3 - "$out/playlist/grouped.m3u8" <<'PY'
import sys
lines = ["#EXTM3U Group"]
for i in range(40):
    kind = i % 5
    if kind == 0:
        lines += ["#EXTINF:%d,Artist %d - Title %d" % (100 + i, i, i), "/music/album %d/%02d song.flac" % (i // 8, i)]
    elif kind == 1:
        lines += ["/music/live.ape|%d|%d*Part %d" % (i * 1000, i * 1000 + 900, i)]
    elif kind == 2:
        lines += ["# a comment", "sub\\dir %d\\track.mp3" % i]
    elif kind == 3:
        lines += ["#EXTINF:-1,Radio %d" % i, "http://radio.example/%d.pls" % i]
    else:
        lines += ["../other/%d.ogg" % i]
data = ("\r\n".join(lines) + "\r\n").encode("utf-8") + b"\xd6\xd0\xce\xc4.mp3\r\n"
open(sys.argv[1], "wb").write(data)
PY
printf 'PERFORMER "Artist"\r\nTITLE "Album"\r\nFILE "a.flac" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE "One"\r\n    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n    TITLE "Two"\r\n    INDEX 00 01:58:70\r\n    INDEX 01 02:00:00\r\n' > "$out/cue/a.cue"
printf '\xFF\xFE[\0m\0a\0i\0n\0]\0\r\0\n\0v\0o\0l\0u\0m\0e\0=\x005\x000\0\r\0\n\0' > "$out/settings/utf16.ini"
printf '[main]\nvolume=50\ntitle=" quoted "\n[eq]\nband1=3\n\n[other]\nk=v\n' > "$out/settings/utf8.ini"
/usr/bin/python3 - "$out/handover" <<'PY'
import sys, struct
p = "/music/a.mp3".encode("utf-16-le") + b"\0\0"
open(sys.argv[1] + "/frame", "wb").write(struct.pack("<II", 74, len(p)) + p)
PY
printf 'plain ascii' > "$out/decodetext/ascii"
printf '\xE4\xB8\xAD\xE6\x96\x87' > "$out/decodetext/utf8"
printf '\xD6\xD0\xCE\xC4\xB8\xE8\xB4\xCA' > "$out/decodetext/gbk"
printf 'a\0b\0c\0' > "$out/decodetext/utf16"

printf '[ti:Song]\r\n[ar:Someone]\r\n[offset:+1500]\r\n[00:05.00][00:01.00]Hi\r\n[00:03.20]   spaced\n[00:09.00]one[00:10.00]two\nplain\n[00:07.00]\n[]broken\n[NO:2]\n' > "$out/lrc/a.lrc"
printf '\xEF\xBB\xBF[00:01.0][\r\n[01:02.3]\xE4\xB8\xAD\xE6\x96\x87] x\r\n[100:00.0]Very late\r\n' > "$out/lrc/b.lrc"
printf '/music/a.flac|0|1200*Live 1999' > "$out/location/cue"
printf 'http://radio.example/live.pls' > "$out/location/address"
printf 'sub/dir/My Song - Artist.mp3' > "$out/location/path"
printf '42\n800,600' > "$out/options/number"
printf 'Rock:3,-1,0,2,5,x\n100000,1' > "$out/options/preset"
printf 'Ctrl+Alt+P|P\n0,0' > "$out/options/hotkey"
printf '3,0,2,1\n-5,99999' > "$out/options/order"
/usr/bin/python3 - "$out" <<'PY'
import sys, struct, zlib
out = sys.argv[1]
# media controls: the track length, then calls: seek, position, open, loop state, volume
calls = struct.pack("<q", 240_000_000)
calls += b"\0" + struct.pack("<qq", 1_000_000, 5_000_000)
calls += b"\1" + b"\1" + struct.pack("<q", 10_000_000)
calls += b"\2" + b"file:///tmp/x.mp3\0" + b"\0"
calls += b"\3" + b"Playlist\0"
calls += b"\4" + struct.pack("<d", 0.5)
open(out + "/mpris/calls", "wb").write(calls)
# the search plug-in: the user's own file, whether it is there, then rounds of loads and answers
rounds = b"plain words, no times\0" + b"\1" + b"\0" + b"\2" + b"\1" + b"[00:01.00]one\r\n[NO:2]\0" + b"\1" + b"\2" + b"\0"
open(out + "/versefind/rounds", "wb").write(rounds)
def png(w, h, rows, colour=2, interlace=0):
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    ihdr = struct.pack(">IIBBBBB", w, h, 8, colour, 0, 0, interlace)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
open(out + "/cover/rgb.png", "wb").write(png(16, 8, b"".join(b"\0" + bytes([x * 16, 128, 255 - x * 16] * 1)[:3] * 16 for x in range(8))))
open(out + "/cover/rgba.png", "wb").write(png(4, 4, b"".join(b"\0" + b"\xff\0\0\x80" * 4 for _ in range(4)), colour=6))
open(out + "/cover/grey-interlaced.png", "wb").write(png(8, 8, b"".join(b"\0" + b"\x40" * 8 for _ in range(15)), colour=0, interlace=1))
big = png(9000, 9000, b"")
open(out + "/cover/huge-header.png", "wb").write(big)
PY
ffmpeg -nostdin -v error -y -f lavfi -i "testsrc=size=64x48:rate=1" -frames:v 1 "$out/cover/a.jpg"
head -c 600 "$out/cover/a.jpg" > "$out/cover/truncated.jpg"
ffmpeg -nostdin -v error -y -f lavfi -i "testsrc=size=32x24:rate=5" -frames:v 3 "$out/cover/moving.gif"
ffmpeg -nostdin -v error -y -f lavfi -i "testsrc=size=20x10:rate=1" -frames:v 1 "$out/cover/a.bmp"

if [ -d "$corpus" ]; then
  while IFS= read -r -d '' f; do
    [ "$(stat -c %s "$f")" -le 262144 ] || continue
    case "${f,,}" in
      *.mp3|*.id3) dirs="id3v1 id3v2 ape" ;;
      *.ape|*.wv|*.mpc) dirs="ape id3v1" ;;
      *.ogg|*.oga|*.spx) dirs="ogg opus" ;;
      *.opus) dirs="opus" ;;
      *.flac) dirs="flac" ;;
      *.wma|*.asf) dirs="wma" ;;
      *.m4a|*.mp4|*.m4b) dirs="mp4" ;;
      *.cue) dirs="cue" ;;
      *.m3u|*.m3u8) dirs="playlist" ;;
      *) dirs="" ;;
    esac
    for d in $dirs; do cp "$f" "$out/$d/$(echo "$f" | md5sum | cut -c1-12)-$(basename "$f")"; done
  done < <(find "$corpus" -type f -print0)
fi
