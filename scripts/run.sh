#!/usr/bin/env bash
# Builds Tavix and runs it; FILE is opened as if given on its command line. The player keeps its
# settings and playlists beside the program, in build/bin/.
# Without a display it starts a virtual X display (Xvfb), says its number and how to take a
# screenshot of it, and stops it when the player ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
build=${TAVIX_BUILD_DIR:-$root/build}
echo "run: configuring $build (the first time also builds FFmpeg's audio part into .deps/)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
echo "run: building the player"
cmake --build "$build" -j"$(nproc)" --target tavix
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/bin/tavix" "$@"
fi

# A display of our own, on a free number, open only to holders of its cookie.
session=$(mktemp -d "${TMPDIR:-/tmp}/tavix-display.XXXXXX")
export XAUTHORITY=$session/Xauthority
cookie=$(mcookie)
: >"$XAUTHORITY"
xauth -q add :0 . "$cookie"  # the server takes every cookie of the file, whatever its display
exec 7<> <(:)
Xvfb -displayfd 7 -auth "$XAUTHORITY" -screen 0 1280x800x24 -nolisten tcp >"$session/xvfb.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$session"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
read -r -t 20 number <&7 || { cat "$session/xvfb.log" >&2; echo "run: Xvfb did not start" >&2; exit 1; }
exec 7<&-
export DISPLAY=:$number
xauth -q add "$DISPLAY" . "$cookie"
echo "No display found: Tavix runs on the virtual X display $DISPLAY (Xvfb) until it ends. A screenshot:"
echo "  DISPLAY=$DISPLAY XAUTHORITY=$XAUTHORITY import -window root tavix.png"
"$build/bin/tavix" "$@"
