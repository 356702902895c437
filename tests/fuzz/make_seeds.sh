#!/usr/bin/env bash
# make_seeds.sh OUT: a seed folder per fuzz target under OUT, made with ffmpeg and mutagen, plus the
# shared tag corpus when it is there (TAVIX_CORPUS, else ../shared/corpus beside the checkout).
set -euo pipefail
out=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
corpus=${TAVIX_CORPUS:-$root/../shared/corpus}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for t in id3v1 id3v2 ape ogg opus flac wma mp4 writer playlist cue settings handover decodetext; do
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

printf '\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:12,Artist - Title\r\n/music/a.mp3\r\nb.flac\r\n/x/s.flac|0|100*T\r\n' > "$out/playlist/a.m3u8"
printf 'a.mp3\nsub\\b.mp3\nhttp://radio.example/stream\n' > "$out/playlist/b.m3u"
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
