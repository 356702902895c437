#!/bin/bash
# Playlist load/save benchmark: 100,000 entries, all hard links to one small real file (a fresh
# copy of it where the file system's link limit is reached).
#   bench/playlist/run.sh [BUILD_DIR]   (default: build)
# The links and the list are made once in $TMPDIR/tavix-bench-playlist and reused by later runs.
set -euo pipefail
BUILD=${1:-build}
BIN="$BUILD/bin/playlist_bench"
[ -x "$BIN" ] || { echo "no $BIN: build the target playlist_bench first" >&2; exit 1; }
DIR="${TMPDIR:-/tmp}/tavix-bench-playlist"
LIST="$DIR/big.m3u8"
N=100000
if [ ! -f "$LIST" ]; then
    mkdir -p "$DIR/files"
    sox -n -r 8000 -c 1 "$DIR/one.wav" trim 0 1
    /usr/bin/python3 - "$DIR" "$N" <<'PY'
import errno, os, shutil, sys
d, n = sys.argv[1], int(sys.argv[2])
src = os.path.join(d, "one.wav")
with open(os.path.join(d, "big.m3u8.tmp"), "w", encoding="utf-8", newline="") as f:
    f.write("\ufeff")
    for i in range(n):
        # albums of ten tracks, a hundred albums per artist, as a music folder is laid out
        p = os.path.join(d, "files", "artist %02d" % (i // 1000), "album %04d" % (i // 10),
                         "%02d track %06d.wav" % (i % 10 + 1, i))
        os.makedirs(os.path.dirname(p), exist_ok=True)
        if not os.path.exists(p):
            try:
                os.link(src, p)
            except OSError as e:
                if e.errno != errno.EMLINK:
                    raise
                # the file system's link limit: go on from a fresh copy of the same file
                src = os.path.join(d, "one-%d.wav" % i)
                shutil.copyfile(os.path.join(d, "one.wav"), src)
                os.link(src, p)
        if i % 2 == 0:
            f.write("#EXTINF:%d,Artist %d - Title %d\r\n" % (1 + i % 600, i % 97, i))
        f.write(p + "\r\n")
os.rename(os.path.join(d, "big.m3u8.tmp"), os.path.join(d, "big.m3u8"))
PY
fi
cat "$LIST" >/dev/null  # warm the cache like the runs below
best_cat=
for _ in 1 2 3 4 5; do
    t0=$(date +%s%N); cat "$LIST" >/dev/null; t1=$(date +%s%N)
    ms=$(( (t1 - t0) / 1000 ))
    if [ -z "$best_cat" ] || [ "$ms" -lt "$best_cat" ]; then best_cat=$ms; fi
done
"$BIN" "$LIST" 5
awk -v us="$best_cat" -v n="$N" 'BEGIN { printf "cat_ms %.2f\ncat_ms_per_10k %.3f\n", us / 1000, us / 1000 * 10000 / n }'
