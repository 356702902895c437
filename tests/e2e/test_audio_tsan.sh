#!/usr/bin/env bash
# The audio engine's unit tests and the capture buffer's under ThreadSanitizer: real-time paths share
# memory with the player's threads only through atomics, and this proves it on every run (about a
# minute on 2 cores; both use one build folder).
set -uo pipefail
root=${TAVIX_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
build=${TAVIX_BINARY_DIR:-$root/build}-tsan
bash "$root/bench/audio/tsan.sh" "$build" || exit 1
exec bash "$root/bench/engine/tsan.sh" "$build"
