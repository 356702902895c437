#!/usr/bin/env bash
# Usage: bench/paint/run_backdrop_bench.sh BUILD_DIR [RUNS]
# The blurred backdrop's refresh at 1000 x 600 (copy of the desktop background, blur, redraw) in a
# private X session with a checkerboard background; checks the median against 16 ms.
set -uo pipefail
build=${1:?build folder}
runs=${2:-100}
source "$(dirname "$0")/../../scripts/test-env.sh"
tile=$(mktemp /tmp/tavix-tile.XXXXXX.png)
convert -size 8x8 xc:black -fill white -draw 'rectangle 0,0 3,3' -draw 'rectangle 4,4 7,7' "$tile"
hsetroot -tile "$tile" >/dev/null
rm -f "$tile"
out=$(QT_QPA_PLATFORM=xcb "$build/bin/backdrop_bench" "$runs") || exit 1
echo "$out"
median=$(awk '/^backdrop_refresh_ms/ {print $2}' <<<"$out")
if awk -v v="$median" 'BEGIN { exit !(v < 16) }'; then echo "within target"; else echo "backdrop refresh over 16 ms"; exit 1; fi
