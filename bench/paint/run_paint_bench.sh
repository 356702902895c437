#!/usr/bin/env bash
# Usage: bench/paint/run_paint_bench.sh BUILD_DIR [RUNS]
# Prints the median cost in microseconds of a full redraw (1000 x 600, 40 visible rows) and of a
# progress-strip repaint and of a full redraw in each view mode, and checks them against the targets:
# 4 ms (plain, outlined and each view mode) and 0.3 ms.
set -euo pipefail
build=${1:?build folder}
runs=${2:-1000}
out=$(QT_QPA_PLATFORM=offscreen "$build/bin/paint_bench" "$runs")
echo "$out"
full=$(awk '/^full_redraw_us/ {print $2}' <<<"$out")
outlined=$(awk '/^full_redraw_outlined_us/ {print $2}' <<<"$out")
strip=$(awk '/^progress_strip_us/ {print $2}' <<<"$out")
ok=1
awk -v v="$full" 'BEGIN { exit !(v < 4000) }' || { echo "full redraw over 4 ms"; ok=0; }
awk -v v="$outlined" 'BEGIN { exit !(v < 4000) }' || { echo "outlined full redraw over 4 ms"; ok=0; }
awk -v v="$strip" 'BEGIN { exit !(v < 300) }' || { echo "progress repaint over 0.3 ms"; ok=0; }
for mode in 1 2 3 4; do
  v=$(awk -v k="full_redraw_view${mode}_us" '$1 == k {print $2}' <<<"$out")
  awk -v v="$v" 'BEGIN { exit !(v < 4000) }' || { echo "full redraw in view mode $mode over 4 ms"; ok=0; }
done
[ $ok -eq 1 ] && echo "within targets"
[ $ok -eq 1 ]
