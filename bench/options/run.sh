#!/bin/bash
# The first F1 of a run: from the key reaching the player to the options dialog's first paint on the
# mapped window (its pages are built at that first show), as the player itself times it; a fresh
# player each time, median of 5 runs, against 100 ms. The time xdotool takes to see the window is
# shown beside it: on a loaded machine that tool alone takes a good part of it.
# usage: bench/options/run.sh BUILD_DIR   (runs in its own private sound and display session)
set -uo pipefail
build=${1:?usage: run.sh BUILD_DIR}
source "$(dirname "$0")/../session.sh"
export TAVIX_TEST_TRACE=$work/trace.txt

for i in 1 2 3 4 5; do
  : >"$TAVIX_TEST_TRACE"
  "$work/player/tavix" >/dev/null 2>&1 &
  pid=$!
  while ! grep -q "^Started" "$TAVIX_TEST_TRACE"; do sleep 0.02; done
  win=
  while [ -z "$win" ]; do win=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1); sleep 0.02; done
  xdotool windowactivate --sync "$win" 2>/dev/null
  sleep 0.3
  t0=$(now_ns)
  xdotool key F1
  until xdotool search --onlyvisible --name '^Options F1$' >/dev/null 2>&1; do
    [ $(( $(now_ns) - t0 )) -gt 5000000000 ] && break
    sleep 0.002
  done
  seen=$(( ($(now_ns) - t0) / 1000000 ))
  while ! grep -q "^Options painted" "$TAVIX_TEST_TRACE"; do sleep 0.02; done
  echo "$(sed -n 's/^Options painted \([0-9]*\) ms$/\1/p' "$TAVIX_TEST_TRACE" | head -1) $seen"
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
done >"$work/f1.txt"
m=$(cut -d' ' -f1 "$work/f1.txt" | median)
echo "first F1 to the dialog painted (ms): $(cut -d' ' -f1 "$work/f1.txt" | tr '\n' ' ')  median $m (target under 100)"
echo "seen by xdotool (ms):               $(cut -d' ' -f2 "$work/f1.txt" | tr '\n' ' ')  median $(cut -d' ' -f2 "$work/f1.txt" | median)"
rm -rf "$work"
[ "$m" -lt 100 ]
