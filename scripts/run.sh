#!/usr/bin/env bash
# Builds Tavix and runs it; FILE is opened as if given on its command line.
# Without a display it starts a virtual X display (Xvfb) and says so.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
build=${TAVIX_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target tavix
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Tavix on a virtual X display (Xvfb). Screenshot: xwd -root -display \$DISPLAY"
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$build/bin/tavix" "$@"
fi
exec "$build/bin/tavix" "$@"
