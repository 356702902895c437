#!/usr/bin/env bash
# One player per user: a later start hands over an existing file or folder and ends; anything else,
# or a player that does not answer, is told on stderr.
source "$(dirname "$0")/lib.sh"

dir=$(make_player_dir si)
trace=$E2E_TMP/trace
export TAVIX_TEST_TRACE=$trace
"$dir/tavix" &
first=$!; E2E_PIDS+=($first)
wait_for 10 grep -q '^Started' "$trace" || fail "the first instance did not start"
wait_for 10 window_count_at_least 1 Tavix || fail "no window titled Tavix was mapped"
[ "$(count_windows Tavix)" -eq 1 ] || fail "expected exactly one Tavix window"
pass "first instance maps one window titled Tavix"

# a second start without an argument ends quickly and maps nothing
t0=$(date +%s%N)
timeout 5 "$dir/tavix"; rc=$?
ms=$(( ($(date +%s%N) - t0) / 1000000 ))
[ $rc -eq 0 ] || fail "second start exited with $rc"
[ $ms -lt 2000 ] || fail "second start took $ms ms"
[ "$(count_windows Tavix)" -eq 1 ] || fail "second start mapped a window"
pass "second start without argument ends in $ms ms"

# an existing file is handed over, exactly that path
song="$E2E_TMP/音乐 one.wav"
# long enough that the first instance still runs the temporary list it opens for it (a temporary
# list ends the program at its end) while the starts below ask it
sox -n -r 44100 -c 2 "$song" synth 20 sine 440 2>/dev/null || printf 'RIFF' > "$song"
timeout 5 "$dir/tavix" "$song" || fail "second start with a file failed"
grep -qxF "OpenExternalFile $song" "$trace" || { cat "$trace"; fail "the file was not handed over"; }
pass "an existing file is handed over"

# relative names are handed over as absolute paths
(cd "$E2E_TMP" && timeout 5 "$dir/tavix" "音乐 one.wav") || fail "relative hand-over failed"
[ "$(grep -cxF "OpenExternalFile $song" "$trace")" -eq 2 ] || fail "relative name not resolved"

# a folder is handed over: its files join the list and the first of them plays
album=$E2E_TMP/album
mkdir -p "$album"
for n in 1 2; do
  sox -n -r 44100 -c 2 "$album/track$n.wav" synth 20 sine 440 2>/dev/null || fail "sox"
done
timeout 10 "$dir/tavix" "$album" || fail "second start with a folder failed"
wait_for 10 grep -qxF "Play $album/track1.wav" "$trace" \
  || fail "the handed-over folder's first file did not play: $(grep '^Play\|^OpenExternal' "$trace")"
pass "a folder is handed over and its first file plays"

# an address and a missing file are not handed over: the later start says so on stderr and fails
before=$(grep -c '^OpenExternalFile' "$trace")
for arg in "http://127.0.0.1:9/stream.mp3" "$E2E_TMP/missing.mp3"; do
  timeout 5 "$dir/tavix" "$arg" 2>"$E2E_TMP/later.err"; rc=$?
  [ $rc -eq 1 ] || fail "second start with '$arg' exited with $rc"
  grep -qF "tavix: " "$E2E_TMP/later.err" && grep -qF "$arg" "$E2E_TMP/later.err" \
    || fail "second start with '$arg' said nothing on stderr: $(cat "$E2E_TMP/later.err")"
done
after=$(grep -c '^OpenExternalFile' "$trace")
[ "$before" -eq "$after" ] || fail "something was handed over for an address or a missing file"
pass "addresses and missing files are refused with a word on stderr"

# a first instance that does not answer (stopped): the later start gives up in its time, says so
# and fails
kill -STOP $first
t0=$(date +%s%N)
timeout 20 "$dir/tavix" "$song" 2>"$E2E_TMP/later.err"; rc=$?
ms=$(( ($(date +%s%N) - t0) / 1000000 ))
kill -CONT $first
[ $rc -eq 1 ] || fail "a start beside a stopped player exited with $rc after $ms ms"
[ $ms -lt 10000 ] || fail "a start beside a stopped player waited $ms ms"
grep -qF "did not answer" "$E2E_TMP/later.err" || fail "no word on stderr: $(cat "$E2E_TMP/later.err")"
pass "a start beside a player that does not answer says so and ends in $ms ms"

# a peer of another user is refused
sock=$(ls -d "${XDG_RUNTIME_DIR:-/tmp}"/tavix-*-"$(id -u)")/socket
[ -S "$sock" ] || fail "no socket at $sock"
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  folder=$(dirname "$sock")
  d=$folder
  while [ "$d" != / ]; do chmod o+x "$d"; d=$(dirname "$d"); done
  chmod 0777 "$sock"
  reply=$(setpriv --reuid=65534 --regid=65534 --clear-groups /usr/bin/python3 - "$sock" <<'PY'
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.settimeout(3)
s.connect(sys.argv[1])
try:
    print(len(s.recv(8)))
except Exception as e:
    print("err", e)
PY
)
  chmod 0700 "$folder" "$XDG_RUNTIME_DIR"; chmod 0600 "$sock" 2>/dev/null || true
  [ "$reply" = "0" ] || fail "a peer of another user got an answer ($reply)"
  pass "a peer of another user is refused"
fi

# after kill -9 of the first instance, the next start becomes the first
kill -9 $first; wait $first 2>/dev/null
wait_for 5 bash -c "! xdotool search --onlyvisible --pid $first" || fail "window still there after kill"
: > "$trace"
# a player of its own settings: the one killed plays the folder's list, whose track titles its window
dir=$(make_player_dir si-next)
"$dir/tavix" &
E2E_PIDS+=($!)
wait_for 10 grep -q '^Started' "$trace" || fail "a new start after kill -9 did not become the first instance"
wait_for 10 window_count_is 1 Tavix || fail "no window after restart"
pass "a killed first instance leaves nothing that blocks the next start"
