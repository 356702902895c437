#!/usr/bin/env bash
# Usage: bench/paint/run_layout_bench.sh BUILD_DIR [RUNS]
# Prints the median cost in microseconds of a full redraw (1000 x 600) in each layout and checks each
# against the target of 4 ms.
set -euo pipefail
build=${1:?build folder}
runs=${2:-1000}
out=$(QT_QPA_PLATFORM=offscreen "$build/bin/layout_bench" "$runs")
echo "$out"
awk '$2 >= 4000 { print $1 " over 4 ms"; bad = 1 } END { exit bad }' <<<"$out"
echo "within targets"
