#!/bin/bash
# The player's memory and start beside a peer player measured in the same session, with the peer
# harness (PEERBENCH, default ../shared/peerbench beside the source tree): RSS, anonymous memory and
# PSS while an MP3 plays with the window shown, each at most the peer's; start to sound (the slowest
# of WAV, MP3 and FLAC) at most half the peer's. Medians of RUNS (5) runs each; the table and the
# machine's load are printed, and the exit status is 1 when a target is missed.
# usage: bench/memory/run.sh BUILD_DIR [PEER]   (PEER: audacious, installed with apt-get)
set -uo pipefail
build=$(cd "${1:?usage: run.sh BUILD_DIR [PEER]}" && pwd)
peer=${2:-audacious}
src=$(cd "$(dirname "$0")/../.." && pwd)
pb=${PEERBENCH:-$src/../shared/peerbench}
out=${OUT:-$(mktemp -d /tmp/tavix-memory.XXXXXX)}
export OUT=$out RUNS=${RUNS:-5}
[ -f "$pb/peerbench.py" ] || { echo "no peer harness in $pb (set PEERBENCH)" >&2; exit 2; }
command -v "$peer" >/dev/null || { echo "$peer is not installed" >&2; exit 2; }

echo "load before: $(uptime)"
bash "$pb/bench_one.sh" "$peer" "$peer FILE" --setup "$pb/profiles/$peer.sh" >/dev/null || exit 2
# The harness runs its setup hook with an environment of its own (TAVIX_BIN does not reach it), and
# the hook copies build/bin/tavix under the folder the harness was started from: start it from a
# folder whose build/bin/tavix is the build to measure.
stage=$(mktemp -d /tmp/tavix-memory-stage.XXXXXX)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/build/bin"
ln -s "$build/bin/tavix" "$stage/build/bin/tavix"
(cd "$stage" && bash "$pb/bench_one.sh" tavix './tavix/tavix FILE' --setup "$pb/profiles/tavix.sh")
echo "load after: $(uptime)"

python3 - "$out/$peer.json" "$out/tavix.json" <<'PY'
import json, sys
peer, own = (json.load(open(p))['summary'] for p in sys.argv[1:3])
med = lambda S, k: S[k]['median']
fails = []
for key, label in (('rss_steady_mib_mp3', 'RSS'), ('rss_anon_steady_mib_mp3', 'anonymous'),
                   ('pss_steady_mib_mp3', 'PSS')):
    a, b = med(own, key), med(peer, key)
    print('%-10s %6.1f MiB, peer %6.1f MiB' % (label, a, b))
    if a > b:
        fails.append(label)
slowest = lambda S: max(med(S, 'tts_ms_' + f) for f in ('wav', 'mp3', 'flac'))
a, b = slowest(own), slowest(peer)
print('%-10s %6.0f ms, peer %6.0f ms (at most half)' % ('to sound', a, b))
if a > b / 2:
    fails.append('start to sound')
if fails:
    sys.exit('missed: ' + ', '.join(fails))
PY
