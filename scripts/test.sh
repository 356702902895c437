#!/usr/bin/env bash
# Builds Tavix and runs every test: unit and gui tests, the whole-program tests against real servers,
# then the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer, the audio engine's
# under ThreadSanitizer, and every fuzz target for a short while (tests/fuzz/run.sh, beside the
# whole-program tests). Each stage is announced with the time so far.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
build=${TAVIX_BUILD_DIR:-$root/build}
asan=${build}-asan
tsan=${build}-tsan
stage() { printf '== [%d:%02d] %s\n' $((SECONDS / 60)) $((SECONDS % 60)) "$*"; }

stage "Debian packages (scripts/deps.sh)"
bash "$root/scripts/deps.sh" || exit 1
stage "configuring $build (the first time also builds FFmpeg's audio part into .deps/)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
stage "building the player, tools and tests"
cmake --build "$build" -j"$jobs" || exit 1

source "$root/scripts/test-env.sh"
status=0
if [ "${TAVIX_UNIT_TESTED:-0}" = 1 ]; then
  # .ci/run's first stage ran the unit tests but the tools' test, which needs the whole build
  stage "gui tests and the tools' test"
  ctest --test-dir "$build" -j"$jobs" --output-on-failure -L gui || status=1
  ctest --test-dir "$build" -j"$jobs" --output-on-failure -L unit -R '^tools\.' || status=1
else
  stage "unit and gui tests"
  ctest --test-dir "$build" -j"$jobs" --output-on-failure -L 'unit|gui' || status=1
fi

# The whole-program tests spend most of their time waiting for sound played in real time, so the
# sanitizer and fuzz builds run beside them at the lowest priority, where they take only idle time.
sanitizers=0 fuzz=0
[ "${TAVIX_SKIP_SANITIZERS:-0}" != 1 ] && sanitizers=1
[ "${TAVIX_SKIP_FUZZ:-0}" != 1 ] && fuzz=1
side_log=$build/side-builds.log
fuzz_log=$build/fuzz-run.log
(
  # before anything starts, so that every compiler inherits it: the idle class runs only on a CPU the
  # tests leave free, and the lowest priority stands in where the idle class cannot be had
  chrt --idle -p 0 $BASHPID >/dev/null 2>&1 || renice -n 19 -p $BASHPID >/dev/null
  if [ $sanitizers = 1 ]; then
    cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVIX_ONLY_UNIT=ON \
          -DTAVIX_SANITIZE=address,undefined >/dev/null && cmake --build "$asan" -j"$jobs" || exit 1
    cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVIX_ONLY_UNIT=ON -DTAVIX_SANITIZE=thread \
          >/dev/null && cmake --build "$tsan" -j"$jobs" --target tavix_tests_audio tavix_tests_engine || exit 1
  fi
  if [ $fuzz = 1 ]; then
    bash "$root/tests/fuzz/run.sh" --build-only || exit 2
    # the targets run here as well, on the time the whole-program tests leave idle (their seconds
    # are wall time); the report is printed once this job has been waited for
    bash "$root/tests/fuzz/run.sh" "${TAVIX_FUZZ_SECONDS:-20}" >"$fuzz_log" 2>&1 || exit 3
  fi
) >"$side_log" 2>&1 &
side=$!
stage "whole-program tests (the sanitizer and fuzz builds and the fuzz targets beside them: $side_log)"
ctest --test-dir "$build" --output-on-failure -L e2e || status=1

stage "waiting for the sanitizer and fuzz builds and the fuzz targets"
wait "$side"
side_rc=$?
if [ $side_rc = 1 ] || [ $side_rc = 2 ]; then
  tail -40 "$side_log"
  echo "the $([ $side_rc = 1 ] && echo sanitizer || echo fuzz) build failed"
  exit 1
fi
if [ $sanitizers = 1 ]; then
  stage "unit tests under AddressSanitizer and UndefinedBehaviorSanitizer ($asan)"
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir "$asan" -j"$jobs" --output-on-failure -L unit || status=1
  # real-time paths share memory with the player's threads only through atomics
  stage "the audio engine's and the capture buffer's tests under ThreadSanitizer ($tsan)"
  bash "$root/bench/audio/tsan.sh" "$tsan" || status=1
  bash "$root/bench/engine/tsan.sh" "$tsan" || status=1
fi
if [ $fuzz = 1 ]; then
  stage "fuzz targets, ${TAVIX_FUZZ_SECONDS:-20} seconds each (tests/fuzz/run.sh, run beside the whole-program tests)"
  # A new finding fails the run and is kept in tests/fuzz/regressions, which the unit tests replay.
  cat "$fuzz_log"
  [ $side_rc = 0 ] || status=1
fi
stage "$([ $status = 0 ] && echo "all tests passed" || echo "some tests failed (see above)")"
exit $status
