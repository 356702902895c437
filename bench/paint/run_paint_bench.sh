#!/usr/bin/env bash
# Usage: bench/paint/run_paint_bench.sh BUILD_DIR [RUNS]
# Prints the median cost in microseconds of a full redraw (1000 x 600, 40 visible rows), of a
# progress-strip repaint, of a full redraw in each view mode and of a spectrum frame in each display,
# and checks them against the targets: 4 ms (plain, outlined and each view mode), 0.3 ms, and 0.15 ms
# a frame with none over 0.5 ms. A frame that draws every bar whole comes only after the display was
# cleared (chosen, stopped, resized), as the first frame after a display is chosen: both are held to a
# redraw's 4 ms.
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
for d in $(awk '/^spectrum_.*_worst_us / {sub(/^spectrum_/, "", $1); sub(/_worst_us$/, "", $1); print $1}' <<<"$out"); do
  median=$(awk -v k="spectrum_${d}_us" '$1 == k {print $2}' <<<"$out")
  worst=$(awk -v k="spectrum_${d}_worst_us" '$1 == k {print $2}' <<<"$out")
  whole=$(awk -v k="spectrum_${d}_whole_frame_us" '$1 == k {print $2}' <<<"$out")
  first=$(awk -v k="spectrum_${d}_first_us" '$1 == k {print $2}' <<<"$out")
  awk -v v="$first" 'BEGIN { exit !(v < 4000) }' || { echo "the first frame after choosing the display ($d) over the 4 ms of a redraw"; ok=0; }
  awk -v v="$median" 'BEGIN { exit !(v < 150) }' || { echo "spectrum frame ($d) over 0.15 ms"; ok=0; }
  awk -v v="${whole:-0}" 'BEGIN { exit !(v < 4000) }' || { echo "a whole spectrum frame ($d) over the 4 ms of a redraw"; ok=0; }
  # the slowest single frame also counts the times the system let other work run in between
  awk -v v="$worst" 'BEGIN { exit !(v <= 500) }' || { echo "a spectrum frame ($d) over 0.5 ms"; ok=0; }
done
[ $ok -eq 1 ] && echo "within targets"
[ $ok -eq 1 ]
