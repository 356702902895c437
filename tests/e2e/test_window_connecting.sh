#!/usr/bin/env bash
# An address whose server takes the connection and never answers: while the player waits for it the
# window stays live; its Stop key gives the address up at once (the player hangs up, no error box
# follows), and the window's close ends the program without waiting out the connection.
source "$(dirname "$0")/lib.sh"

export TAVIX_TEST_TRACE=$E2E_TMP/trace
# the server: logs each request, then holds the connection without a word until the player hangs up
python3 - "$E2E_TMP/port" "$E2E_TMP/server.log" <<'PY' &
import socket, sys, threading
srv = socket.socket(); srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(('127.0.0.1', 0)); srv.listen(8)
open(sys.argv[1], 'w').write(str(srv.getsockname()[1]))
def hold(c):
    c.recv(4096)
    open(sys.argv[2], 'a').write('request\n')
    while c.recv(4096):
        pass
    open(sys.argv[2], 'a').write('closed\n')
while True:
    c, _ = srv.accept()
    threading.Thread(target=hold, args=(c,), daemon=True).start()
PY
E2E_PIDS+=($!)
wait_for 10 test -s "$E2E_TMP/port" || fail "the test server did not start"
port=$(cat "$E2E_TMP/port")
: >"$E2E_TMP/server.log"
printf '#EXTM3U\r\nhttp://127.0.0.1:%s/silent.mp3\r\n' "$port" >"$E2E_TMP/radio.m3u8"

title_is() { xdotool search --onlyvisible --pid "$player" --name "^$1\$" >/dev/null 2>&1; }
requests() { grep -c '^request' "$E2E_TMP/server.log"; }
closed() { [ "$(grep -c '^closed' "$E2E_TMP/server.log")" -ge "$1" ]; }

dir=$(make_player_dir connect)
start_player "$dir"
timeout 10 "$dir/tavix" "$E2E_TMP/radio.m3u8" || fail "the hand-over of the list failed"
wait_for 10 bash -c "grep -q '^request' '$E2E_TMP/server.log'" || fail "the player did not connect"
wait_for 10 title_is 'Connecting\.\.\.' || fail "the window does not say it connects"
xdotool windowactivate --sync "$wid" 2>/dev/null
xdotool key --clearmodifiers F6
# the server would keep the connection for ever: only the player's giving up closes it
wait_for 5 closed 1 || fail "Stop did not give the address up while it connected"
wait_for 5 title_is Tavix || fail "the window did not show the stopped state"
grep -q '^Message' "$TAVIX_TEST_TRACE" && fail "an error was shown for an address given up: $(grep '^Message' "$TAVIX_TEST_TRACE")"
kill -0 "$player" 2>/dev/null || fail "the player is gone"
pass "Stop gives up a connecting address at once"

# connecting again, then the close signal: the program ends without waiting for the server
xdotool key --clearmodifiers Return
wait_for 10 bash -c "[ \$(grep -c '^request' '$E2E_TMP/server.log') -ge 2 ]" || fail "Enter did not connect again"
kill -TERM "$player"
wait_for 5 bash -c "! kill -0 $player 2>/dev/null" || fail "the close waited for the connection"
wait "$player"; rc=$?
[ "$rc" -eq 0 ] || fail "the player ended with $rc"
wait_for 5 closed 2 || fail "the connection was left open"
pass "the close ends a connection under way"
