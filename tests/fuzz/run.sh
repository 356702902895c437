#!/usr/bin/env bash
# run.sh [SECONDS [TARGET...]]: builds the fuzz programs with clang (libFuzzer, ASan, UBSan) in their
# own build folder, makes their seeds, and runs each target (default: all) SECONDS (default 20), two at
# a time. A crash is
# minimised into tests/fuzz/regressions/<target>/ (kept there, it is replayed by the unit tests)
# and fails the run. Prints the executions of each target. run.sh --build-only only builds them.
set -uo pipefail
build_only=0
[ "${1:-}" = --build-only ] && build_only=1 && shift
seconds=${1:-20}
shift || true
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${TAVIX_FUZZ_BUILD_DIR:-${TAVIX_BUILD_DIR:-$root/build}-fuzz}
parallel=${TAVIX_FUZZ_JOBS:-2}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIX_FUZZ=ON \
  ${TAVIX_DEPS_DIR:+-DTAVIX_DEPS_DIR=$TAVIX_DEPS_DIR} >/dev/null || exit 1
cmake --build "$build" -j"$(nproc)" --target tavix_fuzzers >/dev/null || { echo "fuzz build failed"; exit 1; }
[ $build_only = 1 ] && exit 0

work=$build/fuzz-run
rm -rf "$work/seeds" "$work/artifacts" "$work/logs"
mkdir -p "$work/artifacts" "$work/logs" "$work/corpus"
bash "$root/tests/fuzz/make_seeds.sh" "$work/seeds" || exit 1
targets=${*:-$(cd "$work/seeds" && ls)}

run_one() {
  local t=$1
  mkdir -p "$work/corpus/$t"
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    LSAN_OPTIONS=suppressions=$root/tests/fuzz/lsan.supp:print_suppressions=0 \
    "$build/fuzz/fuzz_$t" "$work/corpus/$t" "$work/seeds/$t" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -malloc_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$work/artifacts/$t-" \
    >"$work/logs/$t.log" 2>&1
  echo $? >"$work/logs/$t.rc"
}
export -f run_one
export work build seconds root
printf '%s\n' $targets | xargs -P "$parallel" -I{} bash -c 'run_one {}'

status=0
printf '%-12s %12s  %s\n' target executions result
for t in $targets; do
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/logs/$t.log" | tail -1)
  result=ok
  if [ "$(cat "$work/logs/$t.rc")" != 0 ] && ! ls "$work/artifacts/$t-"* >/dev/null 2>&1; then
    status=1
    result="FAILED without an input, see $work/logs/$t.log"
  fi
  for crash in "$work/artifacts/$t-"*; do
    [ -e "$crash" ] || continue
    status=1
    result="FAILED, see $work/logs/$t.log"
    kept="$root/tests/fuzz/regressions/$t"
    mkdir -p "$kept"
    small="$work/artifacts/min-$(basename "$crash")"
    "$build/fuzz/fuzz_$t" -minimize_crash=1 -max_total_time=30 -exact_artifact_path="$small" "$crash" \
      >>"$work/logs/$t.log" 2>&1
    [ -s "$small" ] || small=$crash
    cp "$small" "$kept/$(sha1sum "$small" | cut -c1-16)"
  done
  printf '%-12s %12s  %s\n' "$t" "${runs:-?}" "$result"
done
[ $status = 0 ] || echo "new crash inputs are in tests/fuzz/regressions/: commit them with the fix"
exit $status
