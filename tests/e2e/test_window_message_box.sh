#!/usr/bin/env bash
# A message box waits for the user while the player goes on being asked things: a close signal, a
# hand-over from a later start. The player neither crashes nor stays behind without a window, and
# keeps what it had to save.
source "$(dirname "$0")/lib.sh"

export TAVIX_TEST_TRACE=$E2E_TMP/trace
broken=$E2E_TMP/broken.mp3
head -c 4096 /dev/urandom >"$broken"
other=$E2E_TMP/other.mp3
head -c 4096 /dev/urandom >"$other"

# box_of TITLE: the visible window of that title (the open error's box is titled by the entry)
box_of() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
box_shown() { [ -n "$(box_of "$1")" ]; }
# press_enter TITLE: Enter on the box, as the user gives it
press_enter() {
  local box
  box=$(box_of "$1")
  [ -n "$box" ] || fail "no box titled $1 to press Enter on"
  xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
  xdotool key --clearmodifiers Return
}
gone() { ! kill -0 "$1" 2>/dev/null; }

# 1. SIGTERM (a desktop's log-out) while the box of a failed command-line open shows, then Enter:
# the program ends, with its settings written.
dir=$(make_player_dir term)
: >"$TAVIX_TEST_TRACE"
"$dir/tavix" "$broken" >>"$E2E_TMP/player.log" 2>&1 &
player=$!; E2E_PIDS+=($player)
wait_for 15 grep -q '^Message broken' "$TAVIX_TEST_TRACE" || fail "the failed open showed no message"
wait_for 10 box_shown broken || fail "no message box on the screen"
kill -TERM "$player"
wait_for 10 grep -q '^Closed' "$TAVIX_TEST_TRACE" || fail "the close signal did not close the player"
press_enter broken
wait_for 10 gone "$player" || fail "the process stayed after the box was closed (a later start would hand its file to it)"
wait "$player"; rc=$?
[ "$rc" -eq 0 ] || fail "the process ended with $rc"
[ -s "$dir/tavix.ini" ] || fail "no settings were written"
pass "a close signal during the start's message box ends the program once the box is closed"

# 2. A hand-over while the box of an earlier hand-over waits, past the hand-over's own time limit,
# then Enter: no crash; the failed temporary list ends the program as it always does.
dir=$(make_player_dir handover)
start_player "$dir"
timeout 10 "$dir/tavix" "$broken" || fail "the first hand-over failed"
wait_for 15 grep -q '^Message broken' "$TAVIX_TEST_TRACE" || fail "the handed-over file showed no message"
wait_for 10 box_shown broken || fail "no message box on the screen"
timeout 10 "$dir/tavix" "$other" || fail "a hand-over while the box shows failed"
# the user reads the box for longer than a hand-over may take (5 s): this is the wait being tested
sleep 6
press_enter broken
if wait_for 5 box_shown other; then
  press_enter other
fi
wait_for 15 gone "$player" || fail "the player did not end after its temporary list failed"
wait "$player"; rc=$?
[ "$rc" -eq 0 ] || fail "the player ended with $rc after the boxes were closed (a crash loses the list and settings)"
grep -q '^Closed' "$TAVIX_TEST_TRACE" || fail "the player did not close in order"
[ -s "$dir/tavix.ini" ] || fail "no settings were written"
pass "a hand-over while a box waits neither crashes nor loses the settings"
