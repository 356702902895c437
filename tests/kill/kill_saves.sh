#!/usr/bin/env bash
# kill_saves.sh [ROUNDS] [KIND...]: saves of every kind killed (kill -9) at random moments, ROUNDS
# (default 300) times each. After each kill the file must be byte-identical to the old or to the new
# one; after the loop at most one temporary may remain beside it and the next save must succeed.
# Prints a table ("failed": saves that failed even when not killed); exits 1 when any kind broke a
# file (those are kept for a look, with the expected new file, in KILL_KEEP_DIR). Kinds: id3v2 ape id3v1 ogg flac wma playlist ini.
# Not a timed unit test: run by hand or from CI with the binaries of a build (TAVIX_BIN).
set -uo pipefail
rounds=${1:-300}
shift || true
kinds=${*:-id3v2 ape id3v1 ogg flac wma playlist ini}
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=${TAVIX_BIN:-$root/build/bin}
for tool in tagprobe listtool tavix_ini_save; do
  [ -x "$bin/$tool" ] || { echo "missing $bin/$tool: build the tools first"; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# KILL_SEED makes a run's kill moments repeatable

hash() { sha1sum "$1" | cut -c1-40; }
now_ms() { date +%s%3N; }

# --- fixtures: short audio with a large picture, as the issue's abuse run had them ---
make_fixtures() {
  local f=$work/fixtures
  mkdir -p "$f"
  tone() { ffmpeg -nostdin -v error -y -f lavfi -i "sine=frequency=440:duration=2" -ac 1 "$@"; }
  tone -c:a libmp3lame -b:a 64k "$f/a.mp3"
  tone -c:a libvorbis -q:a 0 "$f/a.ogg"
  tone -c:a flac "$f/a.flac"
  tone -c:a wmav2 -b:a 64k "$f/a.wma"
  head -c 1500000 /dev/urandom > "$f/cover.bin"
  /usr/bin/python3 - "$f" <<'PY'
import base64, shutil, sys, os
from mutagen.id3 import ID3, APIC, TIT2, TPE1
from mutagen.apev2 import APEv2
from mutagen.flac import FLAC, Picture
from mutagen.oggvorbis import OggVorbis
from mutagen.asf import ASF, ASFByteArrayAttribute
import struct
d = sys.argv[1]
cover = open(os.path.join(d, "cover.bin"), "rb").read()
jpeg = b"\xff\xd8\xff\xe0" + cover
for name in ("id3v2.mp3", "ape.mp3", "id3v1.mp3"):
    shutil.copy(os.path.join(d, "a.mp3"), os.path.join(d, name))
t = ID3(); t.add(TIT2(encoding=3, text="Old")); t.add(TPE1(encoding=3, text="Artist"))
t.add(APIC(encoding=3, mime="image/jpeg", type=3, desc="", data=jpeg)); t.save(os.path.join(d, "id3v2.mp3"), v2_version=3)
a = APEv2(); a["Title"] = "Old"; a["Cover Art (Front)"] = b"c.jpg\0" + jpeg; a.save(os.path.join(d, "ape.mp3"))
t = ID3(); t.add(APIC(encoding=3, mime="image/jpeg", type=3, desc="", data=jpeg)); t.save(os.path.join(d, "id3v1.mp3"), v1=2)
p = Picture(); p.type = 3; p.mime = "image/jpeg"; p.data = jpeg
fl = FLAC(os.path.join(d, "a.flac")); fl["TITLE"] = "Old"; fl.add_picture(p); fl.save(padding=lambda info: 1024)
ov = OggVorbis(os.path.join(d, "a.ogg")); ov["TITLE"] = "Old"
ov["METADATA_BLOCK_PICTURE"] = [base64.b64encode(p.write()).decode()]; ov.save()
w = ASF(os.path.join(d, "a.wma")); w["Title"] = "Old"
w["WM/Picture"] = [ASFByteArrayAttribute(struct.pack("<bi", 3, len(jpeg)) + "image/jpeg\0".encode("utf-16-le") + b"\0\0" + jpeg)]
w.save()
PY
  # a list of 40,000 existing files (with their lengths, so no file is opened to measure it) and the
  # first one again, which every load cleans away, so each load writes the list back
  mkdir -p "$f/music"
  (cd "$f/music" && seq -f "%05g.mp3" 0 39999 | xargs touch)
  { printf '\xEF\xBB\xBF#EXTM3U\r\n'
    seq -f "%05g" 0 39999 | awk -v m="$f/music" '{ printf "#EXTINF:%d,Artist %s - Title %s\r\n%s/%s.mp3\r\n", 60 + NR % 300, $1, $1, m, $1 }'
    printf '%s/00000.mp3\r\n' "$f/music"; } > "$f/list.m3u8"
  printf '\xFF\xFE[\0m\0a\0i\0n\0]\0\r\0\n\0' > "$f/tavix.ini"
}

fixture_of() {
  case $1 in
    id3v2) echo id3v2.mp3 ;; ape) echo ape.mp3 ;; id3v1) echo id3v1.mp3 ;; ogg) echo a.ogg ;;
    flac) echo a.flac ;; wma) echo a.wma ;; playlist) echo list.m3u8 ;; ini) echo tavix.ini ;;
  esac
}

# The title of a step: short and long in turn, so that a FLAC comment grows into the padding and back.
title() { if (( $1 % 2 )); then printf 'Long title %d %0300d' "$1" 0; else printf 'Short %d' "$1"; fi; }

# save_command KIND FILE STEP: the save's command line, in the array cmd (run straight, so that the
# kill reaches the saving process itself, not a shell around it)
save_command() {
  case $1 in
    playlist) cmd=("$bin/listtool" load "$2") ;;
    ini) cmd=("$bin/tavix_ini_save" "$2" "$3") ;;
    *) cmd=("$bin/tagprobe" write "$1" "$2" --title "$(title "$3")") ;;
  esac
}
# a save that fails unkilled leaves its words in the kept folder, for a look
save() {
  local cmd out status
  save_command "$@"
  out=$("${cmd[@]}" 2>&1 >/dev/null); status=$?
  if [ $status -ne 0 ]; then mkdir -p "$kept"; printf '%s\n' "status $status: $out" >>"$kept/$1-failed.txt"; fi
  return $status
}

temporaries() { find "$(dirname "$1")" -maxdepth 1 -type f ! -name "$(basename "$1")" | wc -l; }

make_fixtures || { echo "fixtures could not be made"; exit 2; }
# run_kind KIND: prints the kind's row of the table; returns 1 when the kind failed
run_kind() {
  local kind=$1 name dir ref file old_count=0 new_count=0 broken=0 failed=0 step before t0 took after
  local delay_ms pid got left next cmd
  RANDOM=$(( ${KILL_SEED:-$$} + ${#kind} * 7919 + $(printf '%d' "'$kind") ))
  name=$(fixture_of "$kind")
  dir=$work/run-$kind ref=$work/ref-$kind
  mkdir -p "$dir" "$ref"
  file=$dir/$name
  cp "$work/fixtures/$name" "$file"
  for ((step = 1; step <= rounds; step++)); do
    [ "$kind" = playlist ] && cp "$work/fixtures/$name" "$file"  # every load starts from the dirty list
    before=$(hash "$file")
    # the same save, not interrupted, on a copy: the "new" file and how long a save takes
    rm -f "$ref"/*
    cp "$file" "$ref/$name"
    t0=$(now_ms)
    save "$kind" "$ref/$name" "$step" || failed=$((failed + 1))
    took=$(( $(now_ms) - t0 + 1 ))
    after=$(hash "$ref/$name")
    # kill somewhere between the start and a little after the end of a save
    delay_ms=$(( RANDOM % (took + took / 4 + 1) ))
    save_command "$kind" "$file" "$step"
    "${cmd[@]}" >/dev/null 2>&1 &
    pid=$!
    sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    got=$(hash "$file")
    if [ "$got" = "$before" ]; then
      old_count=$((old_count + 1))
    elif [ "$got" = "$after" ]; then
      new_count=$((new_count + 1))
    else
      broken=$((broken + 1))
      mkdir -p "$kept"
      cp "$file" "$kept/$kind-$step-got"
      cp "$ref/$name" "$kept/$kind-$step-new"
      cp "$kept/$kind-$step-new" "$file"  # go on from a sound file
    fi
  done
  left=$(temporaries "$file")
  if save "$kind" "$file" $((rounds + 1)) && [ "$(temporaries "$file")" -eq 0 ]; then next=ok; else next=FAILED; fi
  printf '%-9s %6d %6d %6d %7d %7d %11d %10s\n' "$kind" "$rounds" "$old_count" "$new_count" "$broken" "$failed" "$left" "$next"
  [ "$broken" -eq 0 ] && [ "$left" -le 1 ] && [ "$next" = ok ]
}

kept=${KILL_KEEP_DIR:-$(mktemp -d)/broken}
make_fixtures || { echo "fixtures could not be made"; exit 2; }
# the kinds run side by side, each on its own file
for kind in $kinds; do
  run_kind "$kind" >"$work/row-$kind" &
done
status=0
for kind in $kinds; do
  wait -n || status=1
done
printf '%-9s %6s %6s %6s %7s %7s %11s %10s\n' kind saves old new broken failed temps-left next-save
for kind in $kinds; do cat "$work/row-$kind"; done
[ ! -d "$kept" ] || echo "broken files and the expected new ones: $kept"
exit $status
