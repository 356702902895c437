#!/bin/bash
# Effect chain benchmark: the test plug-ins built beside the tests, and the installed third-party ones
# (the LADSPA SDK's amplifier, swh's triple_para EQ, mda's Ambience reverb) linked into a plugins/
# folder of our own.   bench/effects/run.sh [BUILD_DIR]   (default: ./build)
set -euo pipefail
build=${1:-build}
fx="$build/tests/fx"
[ -x "$build/bin/effects_bench" ] && [ -d "$fx" ] || { echo "build effects_bench and tavix_fx_plugins in $build first" >&2; exit 1; }
plugins=("$(realpath "$fx/tavixtest.lv2")#http://tavix.test/plugins/gain" "$(realpath "$fx/tavixgain.so"):1")
linked=$(mktemp -d /tmp/tavix-fxbench.XXXXXX)
trap 'rm -rf "$linked"' EXIT
link() { [ -e "$1" ] && ln -s "$1" "$linked/$(basename "$1")"; }
link /usr/lib/ladspa/amp.so && plugins+=("$linked/amp.so:1")
link /usr/lib/lv2/triple_para-swh.lv2 && plugins+=("$linked/triple_para-swh.lv2")
link /usr/lib/lv2/mda.lv2 && plugins+=("$linked/mda.lv2#http://drobilla.net/plugins/mda/Ambience")
"$build/bin/effects_bench" "${plugins[@]}"
