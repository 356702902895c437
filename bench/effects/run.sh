#!/bin/bash
# Effect chain benchmark: the test plug-ins built beside the tests, and the LADSPA SDK's amplifier
# when it is installed.   bench/effects/run.sh [BUILD_DIR]   (default: ./build)
set -euo pipefail
build=${1:-build}
fx="$build/tests/fx"
[ -x "$build/bin/effects_bench" ] && [ -d "$fx" ] || { echo "build effects_bench and tavix_fx_plugins in $build first" >&2; exit 1; }
plugins=("$(realpath "$fx/tavixtest.lv2")#http://tavix.test/plugins/gain" "$(realpath "$fx/tavixgain.so"):1")
[ -f /usr/lib/ladspa/amp.so ] && plugins+=("/usr/lib/ladspa/amp.so:1")
"$build/bin/effects_bench" "${plugins[@]}"
