#!/bin/bash
# The first right click on the title strip after start to the main pop-up menu mapped on the X
# server: a fresh player each run (the menu's view is made on its first pop-up), median of 5.
# usage: [LANG=zh_TW.UTF-8] bench/startup/menu_popup.sh BUILD_DIR   (own private display session)
set -uo pipefail
build=${1:?usage: menu_popup.sh BUILD_DIR}
source "$(dirname "$0")/../session.sh"
shown() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | wc -l; }

first_popup() {
  "$work/player/tavix" >/dev/null 2>&1 &
  local pid=$! t0 ms=-1
  t0=$(now_ns)
  until [ "$(shown "$pid")" -ge 1 ]; do
    [ $(( $(now_ns) - t0 )) -gt 10000000000 ] && break
    sleep 0.05
  done
  sleep 1  # the start-up's own work is over
  local wid X Y
  wid=$(xdotool search --onlyvisible --pid "$pid" | head -1)
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  xdotool mousemove $((X + 60)) $((Y + 8))
  local before
  before=$(shown "$pid")
  t0=$(now_ns)
  # in the background: the tool's own pause after a click is not the player's
  xdotool mousedown 3 mouseup 3 &
  while true; do
    if [ "$(shown "$pid")" -gt "$before" ]; then ms=$(( ($(now_ns) - t0) / 1000000 )); break; fi
    [ $(( $(now_ns) - t0 )) -gt 5000000000 ] && break
    sleep 0.002
  done
  xdotool key Escape
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  echo "$ms"
}

for i in 1 2 3 4 5; do first_popup; done >"$work/popup.txt"
echo "tavix  first right click to menu mapped (ms, LANG=${LANG:-}):  $(tr '\n' ' ' <"$work/popup.txt")  median $(median <"$work/popup.txt")"
rm -rf "$work"
