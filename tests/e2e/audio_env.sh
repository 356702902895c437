# Sourced by the audio e2e scripts: the sound servers (started here when the caller has none),
# the tool, a temporary folder, and small checks.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=${TAVIX_SOURCE_DIR:-$(cd "$here/../.." && pwd)}
bin=${TAVIX_BIN:-$root/build/bin}
tool=$bin/tavix-audio
if ! pactl info >/dev/null 2>&1 || ! jack_lsp >/dev/null 2>&1; then
  source "$root/scripts/test-env.sh" >/dev/null 2>&1
fi
work=$(mktemp -d /tmp/tavix-audio-e2e.XXXXXX)
# the system's Python for every python3 of the scripts, as lib.sh has it (a version manager's shim
# first in PATH costs up to a second a call on a busy machine)
mkdir -p "$work/.python"
ln -s /usr/bin/python3 "$work/.python/python3"
export PATH=$work/.python:$PATH
cleanup_jobs=()
trap 'for p in "${cleanup_jobs[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"; type tavix_env_stop >/dev/null 2>&1 && tavix_env_stop' EXIT
failures=0
check() {  # check "what" condition...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what" >&2; failures=$((failures + 1)); fi
}
near() {  # near VALUE TARGET TOLERANCE
  python3 -c "import sys; sys.exit(0 if abs(float('$1') - float('$2')) <= float('$3') else 1)"
}
analyse() { python3 "$here/audio_analyse.py" "$@"; }
