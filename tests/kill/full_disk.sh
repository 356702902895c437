#!/usr/bin/env bash
# Every writer on a full 200 KB file system: the save is reported as failed, with the reason where
# the writer gives one, and the file stays byte-identical with no temporary beside it. Runs in a
# private mount namespace; skips when a tmpfs cannot be mounted there.
set -uo pipefail
bin=${TAVIX_BIN:?TAVIX_BIN names the build\'s bin folder}
if [ "${1:-}" != --inside ]; then
  for how in "-m" "-rm"; do
    if unshare $how sh -c 'd=$(mktemp -d) && mount -t tmpfs -o size=200k tmpfs "$d" && umount "$d" && rmdir "$d"' 2>/dev/null; then
      exec unshare $how bash "$0" --inside
    fi
  done
  echo "skipped: a small tmpfs cannot be mounted here"
  exit 0
fi

# kinds whose tool must name the reason
reason_required=" playlist ini "
fs=$(mktemp -d)
work=$(mktemp -d)
mount -t tmpfs -o size=200k tmpfs "$fs" || exit 1
tone() { ffmpeg -nostdin -v error -y -f lavfi -i "sine=frequency=440:duration=0.5" -ac 1 -ar 22050 "$@"; }
tone -c:a libmp3lame -b:a 32k -id3v2_version 0 -write_id3v1 0 -write_xing 0 "$work/raw.mp3"
tone -c:a libvorbis -q:a 0 -metadata title=Old "$work/a.ogg"
tone -c:a flac "$work/raw.flac"
tone -c:a wmav2 -b:a 32k -metadata title=Old "$work/a.wma"
# Each tagged file fills its last page exactly (zeros after the audio), so that any save that grows
# it needs space the file system no longer has; a save that fits where the old tag was may succeed.
/usr/bin/python3 - "$work" <<'PY'
import os, sys
from mutagen.id3 import ID3, TIT2
from mutagen.apev2 import APEv2
from mutagen.flac import FLAC
w = sys.argv[1]
def tag(kind, path):
    if kind == "id3v2":
        t = ID3(); t.add(TIT2(encoding=3, text="Old")); t.save(path, v2_version=3, padding=lambda info: 0)
    elif kind == "id3v1":
        pass  # no block yet: the save has to add 128 bytes
    elif kind == "ape":
        a = APEv2(); a["Title"] = "Old"; a.save(path)
    elif kind == "flac":
        f = FLAC(path); f.clear_pictures(); f["TITLE"] = "Old"; f.save(padding=lambda info: 0)
for kind, raw, name in (("id3v2", "raw.mp3", "id3v2.mp3"), ("id3v1", "raw.mp3", "id3v1.mp3"),
                        ("ape", "raw.mp3", "ape.mp3"), ("flac", "raw.flac", "a.flac")):
    audio = open(os.path.join(w, raw), "rb").read()
    out = os.path.join(w, name)
    for pad in (0, None):
        if pad is None:
            pad = (-os.path.getsize(out)) % 4096
        open(out, "wb").write(audio + b"\0" * pad)
        tag(kind, out)
    assert os.path.getsize(out) % 4096 == 0, name
PY
mkdir -p "$fs/music"
for i in 1 2 3; do : > "$fs/music/$i.mp3"; done
# the second 1.mp3 is cleaned away at the load, which then writes the list back
printf '\xEF\xBB\xBF#EXTM3U\r\n%s/music/1.mp3\r\n%s/music/1.mp3\r\n%s/music/2.mp3\r\n' "$fs" "$fs" "$fs" > "$fs/list.m3u8"
printf '\xFF\xFE[\0m\0a\0i\0n\0]\0\r\0\n\0' > "$fs/tavix.ini"
cp "$work/id3v2.mp3" "$work/id3v1.mp3" "$work/ape.mp3" "$work/a.ogg" "$work/a.flac" "$work/a.wma" "$fs/"
sums=$(cd "$fs" && sha1sum id3v2.mp3 id3v1.mp3 ape.mp3 a.ogg a.flac a.wma list.m3u8 tavix.ini)
# take every byte left: pages first, then what a partial page still holds
dd if=/dev/zero of="$fs/.filler" bs=4k 2>/dev/null
dd if=/dev/zero of="$fs/.filler" bs=1 oflag=append conv=notrunc 2>/dev/null

status=0
title="A longer title, saved anew"
printf '%-9s %-8s %-26s %-7s %s\n' kind result reason file temporaries
for spec in id3v2:id3v2.mp3 id3v1:id3v1.mp3 ape:ape.mp3 ogg:a.ogg flac:a.flac wma:a.wma playlist:list.m3u8 ini:tavix.ini; do
  kind=${spec%%:*} name=${spec#*:}
  case $kind in
    playlist) out=$("$bin/listtool" load "$fs/$name" 2>&1 >/dev/null); rc=$?
              # the load itself succeeds; the failed write back is what it tells
              grep -q "Unable to write" <<<"$out" && rc=1 ;;
    ini) out=$("$bin/tavix_ini_save" "$fs/$name" 1 2>&1); rc=$? ;;
    *) out=$("$bin/tagprobe" write "$kind" "$fs/$name" --title "$title" 2>&1); rc=$? ;;
  esac
  reason=none; grep -q "No space left on device" <<<"$out" && reason="No space left on device"
  file=intact; (cd "$fs" && grep " $name\$" <<<"$sums" | sha1sum -c --quiet >/dev/null 2>&1) || file=changed
  temps=$(find "$fs" -maxdepth 1 -type f ! -name .filler | grep -vcE '/(id3v2|id3v1|ape)\.mp3$|/a\.(ogg|flac|wma)$|/list\.m3u8$|/tavix\.ini$')
  if [ $rc -ne 0 ]; then
    result=failed
    [ $file = intact ] || status=1
    if [[ $reason_required == *" $kind "* ]] && [ "$reason" = none ]; then status=1; fi
  elif [[ $kind != playlist && $kind != ini ]] && "$bin/tagprobe" read "$kind" "$fs/$name" 2>/dev/null | grep -qxF "Title=$title"; then
    result=saved  # it fitted where the old tag was
  else
    result=LOST; status=1  # reported as saved, but the new title is not there
  fi
  [ "$temps" -eq 0 ] || status=1
  printf '%-9s %-8s %-26s %-7s %s\n' "$kind" "$result" "$reason" "$file" "$temps"
done
umount "$fs"
rm -rf "$work" "$fs"
exit $status
