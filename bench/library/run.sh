#!/bin/bash
# Adding benchmark: 10,000 tagged MP3s (bench/tags' maker) in 100 folders dropped on an empty
# started window, with "By directories" off and on, beside `find` and `tagprobe read id3v2` over
# the same files. The files are made once into a temporary folder.
#   bench/library/run.sh [BUILD_DIR]      (default: ./build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
bin="$build/bin"
folders=100
per=100
tree="${TMPDIR:-/tmp}/tavix-bench-library"
[ -x "$bin/library_bench" ] && [ -x "$bin/tagprobe" ] || { echo "build library_bench and tagprobe in $build first" >&2; exit 1; }
if [ "$(find "$tree" -name '*.mp3' 2>/dev/null | wc -l)" != $((folders * per)) ]; then
  rm -rf "$tree"
  echo "making $((folders * per)) files in $tree ..."
  /usr/bin/python3 "$here/../tags/make_files.py" "$tree/flat" $((folders * per))
  for f in $(seq 0 $((folders - 1))); do
    sub=$(printf '%s/Folder %03d' "$tree" "$f")
    mkdir -p "$sub"
    for i in $(seq $((f * per)) $((f * per + per - 1))); do mv "$tree/flat/$(printf 'track%05d.mp3' "$i")" "$sub/"; done
  done
  rmdir "$tree/flat"
fi

"$bin/library_bench" "$tree"
"$bin/library_bench" "$tree" bydir

start=$(date +%s.%N)
find "$tree" -type f > /dev/null
echo "find DIR -type f: $(echo "$(date +%s.%N) - $start" | bc) s"
mapfile -d '' files < <(find "$tree" -name '*.mp3' -print0)
start=$(date +%s.%N)
"$bin/tagprobe" read id3v2 "${files[@]}" > /dev/null
echo "tagprobe read id3v2 (${#files[@]} files): $(echo "$(date +%s.%N) - $start" | bc) s"
