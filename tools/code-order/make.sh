#!/bin/bash
# Writes cmake/code-order.ld: the functions of the player that its start and the playing of a WAV, an
# MP3 and a FLAC file run, as recorded by callgrind, placed first and together by the link. Run it
# again when the start or the playing path changes much; a function missing from the list only costs
# its page at its first use.
# usage: tools/code-order/make.sh BUILD_DIR   (runs in its own private sound and display session)
set -euo pipefail
build=$(cd "${1:?usage: make.sh BUILD_DIR}" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }
source "$src/bench/session.sh"
export TAVIX_TEST_TRACE=$work/trace.txt
# the position ticks, paints and spectrum frames of a few seconds of playing, at callgrind's pace
play_seconds=${CODE_ORDER_PLAY_SECONDS:-10}

for f in wav mp3 flac; do
  ffmpeg -loglevel error -f lavfi -i sine=f=440:d=120 -ac 2 -ar 44100 "$work/tone.$f"
  : >"$TAVIX_TEST_TRACE"
  (cd "$work/player" && exec valgrind --tool=callgrind --callgrind-out-file="$work/calls.$f" \
     --compress-strings=no --compress-pos=no --demangle=no ./tavix "$work/tone.$f" >/dev/null 2>&1) &
  pid=$!
  while ! grep -q '^Play ' "$TAVIX_TEST_TRACE" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || { echo "the player ended before playing $f" >&2; exit 1; }
    sleep 0.2
  done
  sleep "$play_seconds"
  kill -TERM "$pid"; wait "$pid" || true
done

python3 - "$src/cmake/code-order.ld" "$work"/calls.* <<'PY'
import re, sys
out, runs = sys.argv[1], sys.argv[2:]
names = {}
for run in runs:
    obj = ''
    for line in open(run, errors='replace'):
        if line.startswith('ob='):
            obj = line[3:].strip()
        # callgrind names the program's own object "???" once its code is laid out by this list
        elif line.startswith('fn=') and (obj.endswith('/tavix') or obj == '???'):
            name = re.sub(r"'\d+$", '', line[3:].strip())
            # addresses without a symbol, and names no section can carry
            if re.fullmatch(r'[A-Za-z_.$][\w.$]*', name) and not name.startswith('0x'):
                names.setdefault(name, None)
                # a complete-object constructor or destructor is an alias in its base-object twin's section
                names.setdefault(re.sub(r'([CD])1E', r'\g<1>2E', name), None)
with open(out, 'w') as f:
    f.write('/* Made by tools/code-order/make.sh: the functions a start and playing run, placed\n'
            '   together ahead of the rest of the code. The default layout is kept otherwise. */\n'
            'SECTIONS\n{\n  .text.tavix.playing :\n  {\n')
    for n in names:
        f.write('    *(.text.%s)\n' % n)
    f.write('  }\n}\nINSERT BEFORE .text;\n')
print('%d functions in %s' % (len(names), out))
PY
rm -rf "$work"
