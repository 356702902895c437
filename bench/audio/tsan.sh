#!/usr/bin/env bash
# Builds the audio engine's unit tests with ThreadSanitizer and runs them; exits non-zero on a report.
# Usage: bench/audio/tsan.sh [build folder]   (default: build-tsan beside the checkout's build)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-${TAVIX_BUILD_DIR:-$root/build}-tsan}
jobs=${TAVIX_JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVIX_ONLY_UNIT=ON -DTAVIX_SANITIZE=thread >/dev/null || exit 1
cmake --build "$build" -j"$jobs" --target tavix_tests_audio || exit 1
log=$(mktemp)
# one process per test: the tests make fixtures with child processes, and ThreadSanitizer cannot follow
# a fork of a process whose earlier tests left threads behind (it then reports atomics as races)
status=0
tests=$("$build/tests/tavix_tests_audio" --gtest_list_tests | awk '/^[^ ]/{suite=$1} /^  /{print suite $1}')
run_one() {
  TSAN_OPTIONS="die_after_fork=0 halt_on_error=0 exitcode=66 suppressions=$root/bench/audio/tsan.supp" \
    "$build/tests/tavix_tests_audio" --gtest_filter="$1" >>"$log" 2>&1
}
# The instrumented build runs many times slower: a test whose heard-timing check missed without any
# report gets one more run; a report (exit code 66) always counts.
for t in $tests; do
  run_one "$t"; rc=$?
  if [ $rc -ne 0 ] && [ $rc -ne 66 ]; then
    echo "tsan: $t missed a timing check, running it once more" >&2
    run_one "$t"; rc=$?
  fi
  [ $rc -eq 0 ] || { status=1; echo "tsan: $t failed" >&2; }
done
reports=$(grep -c 'WARNING: ThreadSanitizer' "$log")
echo "tsan: $(echo "$tests" | wc -w) tests run"
if [ "$reports" -gt 0 ] || [ $status -ne 0 ]; then
  grep -A30 'WARNING: ThreadSanitizer' "$log" | head -200
  echo "tsan: $reports reports" >&2
  rm -f "$log"
  exit 1
fi
echo "tsan: clean"
rm -f "$log"
