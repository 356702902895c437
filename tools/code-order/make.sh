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
  # tagged as users' files are, so that reading their tags is on the path too
  ffmpeg -loglevel error -f lavfi -i sine=f=440:d=120 -ac 2 -ar 44100 -metadata title=Tone \
    -metadata artist=Tavix -metadata album=Tones "$work/tone.$f"
  : >"$TAVIX_TEST_TRACE"
  (cd "$work/player" && exec valgrind --tool=callgrind --callgrind-out-file="$work/calls.$f" \
     --compress-strings=no --compress-pos=no --dump-instr=yes --demangle=no ./tavix "$work/tone.$f" >/dev/null 2>&1) &
  pid=$!
  while ! grep -q '^Play ' "$TAVIX_TEST_TRACE" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || { echo "the player ended before playing $f" >&2; exit 1; }
    sleep 0.2
  done
  sleep "$play_seconds"
  kill -TERM "$pid"; wait "$pid" || true
done

# the static archives the program is linked with: FFmpeg's, as configure found them, and libgcc
archives=$(sed -n 's/^pkgcfg_lib_FFMPEG_LEAN_[a-z0-9]*:FILEPATH=\(.*\.a\)$/\1/p' "$build/CMakeCache.txt")
archives="$archives $(${CXX:-c++} -print-libgcc-file-name)"
python3 - "$src/cmake/code-order.ld" "$build/bin/tavix" "$archives" "$work"/calls.* <<'PY'
import bisect, collections, os, re, subprocess, sys
out, program, archives, runs = sys.argv[1], sys.argv[2], sys.argv[3].split(), sys.argv[4:]

def lines(*cmd):
    return subprocess.run(cmd, capture_output=True, text=True).stdout.splitlines()

# Callgrind names a function by the sized symbol it knows, or gives it to its neighbour when there is
# none (FFmpeg's assembly): the code that ran is read from the addresses of its instructions, each
# taken to the symbol at or before it.
symbols = []
clones = {}
for line in lines('nm', '-n', program):
    p = line.split()
    if len(p) == 3 and p[1] in 'tTwWi':
        symbols.append((int(p[0], 16), p[2]))
        # a function with target clones runs as NAME.avx2 or NAME.default, chosen by NAME.resolver
        base, dot, variant = p[2].rpartition('.')
        if dot and (variant in ('resolver', 'default') or variant.startswith(('avx', 'sse', 'arch_'))):
            clones.setdefault(base, set()).add(p[2])
starts = [a for a, _ in symbols]
where = {n: a for a, n in symbols}

def symbol_at(address):
    i = bisect.bisect_right(starts, address) - 1
    return symbols[i][1] if i >= 0 else None

names = {}
for run in runs:
    obj, fn = '', ''
    # callgrind shows the program as two objects, its own name and "???", each at its own offset
    lowest = collections.defaultdict(dict)   # the lowest address a named function ran at: its entry
    ran = collections.defaultdict(set)
    for line in open(run, errors='replace'):
        if line.startswith('ob='):
            obj = line[3:].strip()
            obj = obj if obj == '???' or obj.endswith('/tavix') else None
        elif line.startswith('fn='):
            fn = re.sub(r"'\d+$", '', line[3:].strip())
        elif line.startswith('0x') and obj:
            address = int(line.split()[0], 16)
            ran[obj].add(address)
            if fn in where:
                lowest[obj][fn] = min(lowest[obj].get(fn, address), address)
    for obj, addresses in ran.items():
        offsets = collections.Counter(a - where[fn] for fn, a in lowest[obj].items())
        load = offsets.most_common(1)[0][0] if offsets else 0
        for address in sorted(addresses):
            # an alias and a function's cold part are in the sections of the function they belong to
            name = re.sub(r'\.(localalias|cold)$', '', symbol_at(address - load) or '')
            # names no section can carry
            if name and re.fullmatch(r'[A-Za-z_.$][\w.$]*', name):
                names.setdefault(name, None)
                # a complete-object constructor or destructor is an alias in its base-object twin's section
                names.setdefault(re.sub(r'([CD])1E', r'\g<1>2E', name), None)

# Objects built without a section per function (FFmpeg's assembly, libgcc's CPU probe) keep their code in
# one .text: the members that define a function that ran are placed whole, as "archive:member" patterns.
members = {}
for archive in archives:
    text = set()
    member = None
    for line in lines('readelf', '-SW', archive):
        m = re.match(r'File: .*\((.*)\)$', line)
        if m:
            member = m.group(1)
            continue
        size = re.search(r'\] \.text\s+PROGBITS\s+\S+\s+\S+\s+(\S+)', line)
        if member and size and int(size.group(1), 16):
            text.add(member)
    for line in lines('nm', '-A', '--defined-only', archive):
        m = re.match(r'[^:]*:([^:]+):\S+ [Tt] (\S+)$', line)
        if m and m.group(1) in text and m.group(2) in names:
            members.setdefault('*%s:%s(.text)' % (os.path.basename(archive), m.group(1)), None)
with open(out, 'w') as f:
    f.write('/* Made by tools/code-order/make.sh: the functions a start and playing run, placed\n'
            '   together ahead of the rest of the code. The default layout is kept otherwise. */\n'
            'SECTIONS\n{\n  .text.tavix.playing :\n  {\n')
    placed = set()
    for n in names:
        head = n.rpartition('.')[0]
        base = head if n not in clones and head in clones else n  # a clone that ran places all of them
        for section in [base] + sorted(clones.get(base, ())):
            if section not in placed:
                placed.add(section)
                # GCC gives cold functions (FFmpeg's set-up code) and those run only at start sections
                # of their own kinds
                f.write('    *(.text.{0} .text.unlikely.{0} .text.startup.{0})\n'.format(section))
    for m in members:
        f.write('    %s\n' % m)
    f.write('  }\n}\nINSERT BEFORE .text;\n')
print('%d functions and %d assembly objects in %s' % (len(names), len(members), out))
PY
rm -rf "$work"
