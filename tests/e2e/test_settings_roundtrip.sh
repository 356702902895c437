#!/usr/bin/env bash
# A stored window position and zoom step are applied at start; closing rewrites the settings file
# with every key, the corrected value and an option changed through its control included, in the
# file's own UTF-16LE form.
source "$(dirname "$0")/lib.sh"

dir=$(make_player_dir settings)
ini=$dir/tavix.ini
# volume_tune=999 is out of range: the player keeps its design value and must rewrite the file
printf '[main]\r\npos_x=123\r\npos_y=77\r\nx2=2\r\nposition_tune=7\r\nvolume_tune=999\r\nclick_function=3\r\nvis=2\r\nvis_sub=4\r\ncustom_name=Tavix\r\nkeep_me=yes\r\n' \
  | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$ini"

export TAVIX_TEST_TRACE=$E2E_TMP/trace
"$dir/tavix" &
pid=$!; E2E_PIDS+=($pid)
wait_for 10 grep -q '^Started' "$TAVIX_TEST_TRACE" || fail "the player did not start"
window_up() { [ "$(count_windows Tavix)" -ge 1 ]; }
wait_for 10 window_up || fail "no window titled Tavix was mapped"
wid=$(xdotool search --onlyvisible --name '^Tavix$' | head -1)

pos() { xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x","y}'; }
at_stored() { [ "$(pos)" = "123,77" ]; }
wait_for 5 at_stored || fail "window at $(pos), not at the stored 123,77"
pass "the window opens at the stored position"

# change one option through its control: R is the key menu's "Random" (a check mark the settings keep)
xdotool windowactivate --sync "$wid" key r || fail "xdotool"
sleep 0.3
xdotool windowactivate --sync "$wid" key --clearmodifiers alt+F4 2>/dev/null || true
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the player did not close"

head -c 2 "$ini" | od -An -tx1 | grep -q 'ff fe' || fail "the file lost its UTF-16LE byte-order mark"
text=$(iconv -f UTF-16LE -t UTF-8 <(tail -c +3 "$ini") | tr -d '\r')
keys=$(grep -c '=' <<<"$text")
[ "$keys" -ge 160 ] || { echo "$text"; fail "only $keys keys written"; }
pass "closing wrote $keys keys"

value() { sed -n "s/^$1=//p" <<<"$text"; }
[ "$(value volume_tune)" = 2 ] || fail "volume_tune is '$(value volume_tune)', not the design value 2"
[ "$(value position_tune)" = 7 ] || fail "position_tune lost its stored 7"
[ "$(value click_function)" = 3 ] || fail "click_function lost its stored 3"
[ "$(value x2)" = 2 ] || fail "the zoom step was not kept"
[ "$(value pos_x),$(value pos_y)" = "123,77" ] || fail "the position was not kept: $(value pos_x),$(value pos_y)"
[ "$(value random)" = 1 ] || fail "the option changed through its control was not saved (random=$(value random))"
[ "$(value keep_me)" = yes ] || fail "a key the player does not know was dropped"
[ "$(grep -c '^\[main\]' <<<"$text")" -eq 1 ] || fail "the section is not one [main]"
pass "the rejected value was rewritten and the stored values kept"
