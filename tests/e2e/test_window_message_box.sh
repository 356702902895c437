#!/usr/bin/env bash
# A message box waits for the user while the player goes on being asked things: a close signal, a
# hand-over from a later start. A close signal (a log-out) ends the open box and the player at once,
# opens no box on its way out (its messages go to stderr) and keeps what it could save; a file handed
# over meanwhile is not lost: the later start takes the closing player's place. A hand-over while a
# box waits neither crashes nor loses the settings.
source "$(dirname "$0")/lib.sh"

export TAVIX_TEST_TRACE=$E2E_TMP/trace
broken=$E2E_TMP/broken.mp3
head -c 4096 /dev/urandom >"$broken"
other=$E2E_TMP/other.mp3
head -c 4096 /dev/urandom >"$other"

tone=$E2E_TMP/tone.wav
ffmpeg -v error -f lavfi -i "sine=frequency=440:duration=3" "$tone" || fail "ffmpeg"

# 1. SIGTERM (a desktop's log-out) while the box of a failed command-line open shows, with a later
# start handing over a file meanwhile: the box goes and the program ends by itself, its settings
# written; the handed file is not taken by the closing player but plays in the start that follows it.
dir=$(make_player_dir term)
: >"$TAVIX_TEST_TRACE"
"$dir/tavix" "$broken" >>"$E2E_TMP/player.log" 2>&1 &
player=$!; E2E_PIDS+=($player)
wait_for 15 grep -q '^Message broken' "$TAVIX_TEST_TRACE" || fail "the failed open showed no message"
wait_for 10 box_shown broken || fail "no message box on the screen"
"$dir/tavix" "$tone" >>"$E2E_TMP/player.log" 2>&1 &
later=$!; E2E_PIDS+=($later)
wait_for 10 grep -q "^HandOver $tone\$" "$TAVIX_TEST_TRACE" || fail "the later start handed nothing over"
kill -TERM "$player"
wait_for 5 gone "$player" || fail "the close signal left the process behind (the box waits for a user who logged out)"
wait "$player"; rc=$?
[ "$rc" -eq 0 ] || fail "the process ended with $rc"
box_shown broken && fail "the box stayed on the screen"
[ -s "$dir/tavix.ini" ] || fail "no settings were written"
grep -q "^OpenExternalFile $tone" "$TAVIX_TEST_TRACE" && fail "the closing player took the handed file"
wait_for 15 grep -q "^Play $tone\$" "$TAVIX_TEST_TRACE" || fail "the handed file was lost: $(tail -5 "$TAVIX_TEST_TRACE")"
kill -0 "$later" 2>/dev/null || fail "the later start did not stay to play its file"
pass "a close signal ends the start's box and the program; a file handed over meanwhile plays in the next start"
player=$later
kill -TERM "$player"
wait_for 10 gone "$player" || fail "the later start did not close on a signal"

# 1b. SIGTERM while the box of a handed-over file's failed open shows (the program's loop runs):
# no crash, no box left, the process ends.
dir=$(make_player_dir term-running)
start_player "$dir"
timeout 10 "$dir/tavix" "$broken" &
wait_for 15 grep -q '^Message broken' "$TAVIX_TEST_TRACE" || fail "the handed-over file showed no message"
wait_for 10 box_shown broken || fail "no message box on the screen"
kill -TERM "$player"
wait_for 5 gone "$player" || fail "the close signal left the process behind"
wait "$player"; rc=$?
[ "$rc" -eq 0 ] || fail "the process ended with $rc under its box (139 is a crash)"
box_shown broken && fail "the box stayed on the screen"
pass "a close signal during a box of the running player ends it cleanly"

# 1c. A settings file that cannot be written (a folder in its place): the close by signal tells it on
# stderr, opens no box, and ends.
dir=$(make_player_dir term-unwritable)
mkdir "$dir/tavix.ini"
start_player "$dir"
# the settings change, so the close has them to save
xdotool windowactivate --sync "$wid" key --clearmodifiers r 2>/dev/null || true
kill -TERM "$player"
wait_for 5 gone "$player" || fail "the close signal waited on a box: $(tail -3 "$TAVIX_TEST_TRACE")"
grep -q '^Box ' "$TAVIX_TEST_TRACE" && fail "a box opened on the way out: $(grep '^Box ' "$TAVIX_TEST_TRACE")"
grep -q "Unable to write to $dir/tavix.ini" "$E2E_TMP/player.log" || fail "stderr does not say the settings were not written"
pass "a close by signal tells an unwritable settings file on stderr and ends"

# 2. A hand-over while the box of an earlier hand-over waits, past the hand-over's own time limit,
# then Enter: no crash; the later start says the file opens once the player is free; the failed
# temporary list ends the program as it always does.
dir=$(make_player_dir handover)
start_player "$dir"
timeout 10 "$dir/tavix" "$broken" || fail "the first hand-over failed"
wait_for 15 grep -q '^Message broken' "$TAVIX_TEST_TRACE" || fail "the handed-over file showed no message"
wait_for 10 box_shown broken || fail "no message box on the screen"
timeout 10 "$dir/tavix" "$other" 2>"$E2E_TMP/later.err" &
later=$!
# the running player has the later start's path: the time a hand-over may take runs from before then
wait_for 10 grep -q "^HandOver $other\$" "$TAVIX_TEST_TRACE" || fail "the later start handed nothing over"
handed=${EPOCHREALTIME//[!0-9]/}
wait "$later" || fail "a hand-over while the box shows failed"
# the later start is not left silent: the running player opens the file once the box is answered
grep -qF "opens $other once it is free" "$E2E_TMP/later.err" || fail "the later start said: $(cat "$E2E_TMP/later.err")"
# the user reads the box for longer than a hand-over may take (5 s): this is the wait being tested
left=$(( handed + 6000000 - ${EPOCHREALTIME//[!0-9]/} ))
[ "$left" -le 0 ] || sleep "${left}e-6"
press_enter broken
# the file handed over meanwhile opens now: its own box, unless its random bytes happened to play
other_settled() { box_shown other || gone "$player"; }
wait_for 15 other_settled || fail "the file handed over meanwhile did not open: $(tail -5 "$TAVIX_TEST_TRACE")"
box_shown other && press_enter other
wait_for 15 gone "$player" || fail "the player did not end after its temporary list failed"
wait "$player"; rc=$?
[ "$rc" -eq 0 ] || fail "the player ended with $rc after the boxes were closed (a crash loses the list and settings)"
grep -q '^Closed' "$TAVIX_TEST_TRACE" || fail "the player did not close in order"
[ -s "$dir/tavix.ini" ] || fail "no settings were written"
pass "a hand-over while a box waits neither crashes nor loses the settings"
