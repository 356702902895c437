#!/usr/bin/env bash
# The audio engine's unit tests under ThreadSanitizer: its real-time paths share memory with the
# player's thread only through atomics, and this proves it on every run (about a minute on 2 cores).
set -uo pipefail
root=${TAVIX_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
build=${TAVIX_BINARY_DIR:-$root/build}-tsan
exec bash "$root/bench/audio/tsan.sh" "$build"
