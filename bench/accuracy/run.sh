#!/usr/bin/env bash
# Length, seek and output accuracy of every format against FFmpeg's decode (accuracy.py says what
# each column means). Takes a few minutes: every file is played in real time.
# Usage: bench/accuracy/run.sh [folder of built programs] [file name...]
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=${1:-${TAVIX_BIN:-$root/build/bin}}
[ $# -gt 0 ] && shift
for p in tavix tavix-audio; do
  [ -x "$bin/$p" ] || { echo "bench: $bin/$p not built" >&2; exit 1; }
done
if ! pactl info >/dev/null 2>&1 || [ -z "${DISPLAY:-}" ]; then
  source "$root/scripts/test-env.sh" >/dev/null 2>&1
fi
work=$(mktemp -d /tmp/tavix-accuracy.XXXXXX)
trap 'rm -rf "$work"; type tavix_env_stop >/dev/null 2>&1 && tavix_env_stop' EXIT
python3 "$root/bench/accuracy/accuracy.py" "$bin" "$work" "$@"
