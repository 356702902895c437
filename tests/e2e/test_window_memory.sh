#!/bin/bash
# The start's code is given back once the window shows and the first track plays: the program's
# resident code shrinks, and the tone plays on unbroken after it.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/playback_lib.sh"

dir=$(make_player_dir memory)
printf '[main]\r\nadd_to_list=0\r\n' >"$dir/tavix.ini"
sox -n -r 44100 -c 2 "$E2E_TMP/Tone.wav" synth 5 sine 440 gain -6 || fail "sox"
export TAVIX_TEST_TRACE=$E2E_TMP/trace.txt
pactl set-sink-volume "${TAVIX_TEST_SINK:-tavix_null}" 100% || fail "pactl"

# resident kB of the program file's executable mappings
code_kb() { awk -v exe="$dir/tavix" '/^[0-9a-f]+-[0-9a-f]+ / { code = ($2 ~ /x/ && $6 == exe) } code && /^Rss:/ { kb += $2 } END { print kb + 0 }' "/proc/$pid/smaps"; }

"$dir/tavix" "$E2E_TMP/Tone.wav" >"$E2E_TMP/out.log" 2>&1 &
pid=$!; E2E_PIDS+=($pid)
wait_for 10 grep -q "^Play " "$TAVIX_TEST_TRACE" || fail "no Play in the trace"
wait_for 5 xdotool search --onlyvisible --pid "$pid" || fail "no window"
before=$(code_kb)
wait_for 5 grep -q "^PagesGivenBack " "$TAVIX_TEST_TRACE" || fail "the start's pages were not given back"
record_start "$E2E_TMP/rec.raw"
sleep 1.5
after=$(code_kb)
record_stop
given=$(sed -n 's/^PagesGivenBack //p' "$TAVIX_TEST_TRACE")
[ "$given" -gt 0 ] || fail "nothing was given back"
# playing touches far less of the program's code than starting did
[ "$after" -lt $((before * 3 / 4)) ] || fail "the program's resident code went from $before to $after kB"
pass "resident code $before -> $after kB while playing ($given bytes of mappings given back)"
f=$(dominant_freq "$E2E_TMP/rec.raw" 0.2 1)
check_freq "$f" 440 || fail "after the pages went back the recording holds $f Hz, not the tone"
heard=$(heard_seconds "$E2E_TMP/rec.raw")
within "$heard" 1.2 5 || fail "the tone was heard for $heard s of the 1.5 s recorded after the pages went back"
pass "the tone plays on after the pages went back ($f Hz)"
wait_for 8 bash -c "! kill -0 $pid 2>/dev/null" || fail "the player did not end after its one entry"
wait "$pid"; rc=$?
[ "$rc" -eq 0 ] || fail "the player ended with status $rc"
pass "ended cleanly"
