#!/bin/bash
# projectM frame benchmark on the machine's OpenGL (llvmpipe without a GPU).
#   bench/vis/run.sh [BUILD_DIR]   (default: ./build)
set -euo pipefail
build=${1:-build}
[ -x "$build/bin/vis_bench" ] || { echo "build vis_bench in $build first" >&2; exit 1; }
"$build/bin/vis_bench" 480 270
