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
