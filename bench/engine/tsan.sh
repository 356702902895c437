#!/usr/bin/env bash
# Builds the engine's unit tests with ThreadSanitizer and runs the capture buffer's (the one buffer an
# output thread and the visualisation reader share); exits non-zero on a report.
# Usage: bench/engine/tsan.sh [build folder]   (default: build-tsan beside the checkout's build)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-${TAVIX_BUILD_DIR:-$root/build}-tsan}
jobs=${TAVIX_JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVIX_ONLY_UNIT=ON -DTAVIX_SANITIZE=thread >/dev/null || exit 1
cmake --build "$build" -j"$jobs" --target tavix_tests_engine || exit 1
log=$(mktemp)
TSAN_OPTIONS="halt_on_error=0 exitcode=66" "$build/tests/tavix_tests_engine" --gtest_filter='CaptureBuffer.*' >"$log" 2>&1
status=$?
reports=$(grep -c 'WARNING: ThreadSanitizer' "$log")
grep -E '^\[  (PASSED|FAILED)' "$log"
if [ "$reports" -gt 0 ] || [ $status -ne 0 ]; then
  grep -A30 'WARNING: ThreadSanitizer' "$log" | head -100
  echo "tsan: $reports reports, exit $status" >&2
  rm -f "$log"
  exit 1
fi
echo "tsan: clean"
rm -f "$log"
