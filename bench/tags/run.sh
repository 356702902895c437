#!/bin/bash
# Tag reading benchmark: Tavix's ID3v2 reader against TagLib over 3,000 tagged MP3 files with
# 20 KB covers (ID3v2.3 and 2.4 mixed), made once into a temporary folder.
#   bench/tags/run.sh [BUILD_DIR]      (default: ./build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
bin="$build/bin"
count=3000
folder="${TMPDIR:-/tmp}/tavix-bench-tags"
[ -x "$bin/tags_bench" ] && [ -x "$bin/tagprobe" ] || { echo "build tags_bench and tagprobe in $build first" >&2; exit 1; }
if [ "$(ls "$folder" 2>/dev/null | grep -c '^track.*\.mp3$')" != "$count" ]; then
  rm -rf "$folder"
  echo "making $count files in $folder ..."
  /usr/bin/python3 "$here/make_files.py" "$folder" "$count"
fi
files=("$folder"/track*.mp3)

"$bin/tags_bench" "${files[@]}"

# The same through the command-line reader in one process (output included).
"$bin/tagprobe" read id3v2 "${files[@]}" > /dev/null
start=$(date +%s.%N)
"$bin/tagprobe" read id3v2 "${files[@]}" > /dev/null
end=$(date +%s.%N)
echo "tagprobe read id3v2 (one process, $count files): $(echo "$end - $start" | bc) s"
