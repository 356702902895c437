#!/bin/bash
# A CUE sheet named on the command line plays its tracks in order, each only its span: one file of
# three 2-second tones (440, 660, 880 Hz) described by a sheet of three tracks; and in a list that
# takes the folder's other files after the start, the sheet's track 2 still follows its track 1.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/playback_lib.sh"

dir=$(make_player_dir cue-start)
# a file opened while new files do not join lists plays in a temporary list, which ends the program
printf '[main]\r\nadd_to_list=0\r\n' >"$dir/tavix.ini"
export TAVIX_TEST_TRACE=$E2E_TMP/trace.txt
for f in 440 660 880; do sox -n -r 44100 -c 2 "$E2E_TMP/p$f.wav" synth 2 sine $f gain -6 || fail "sox"; done
sox "$E2E_TMP/p440.wav" "$E2E_TMP/p660.wav" "$E2E_TMP/p880.wav" "$E2E_TMP/album.wav" || fail "sox concat"
printf 'PERFORMER "Tester"\r\nTITLE "Album"\r\nFILE "album.wav" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE "One"\r\n    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n    TITLE "Two"\r\n    INDEX 01 00:02:00\r\n  TRACK 03 AUDIO\r\n    TITLE "Three"\r\n    INDEX 01 00:04:00\r\n' >"$E2E_TMP/album.cue"

record_play "$E2E_TMP/rec.raw" "$dir" "$E2E_TMP/album.cue" 12
plays=$(grep -c "^Play " "$TAVIX_TEST_TRACE")
[ "$plays" -eq 3 ] || fail "expected three tracks played, trace: $(cat "$TAVIX_TEST_TRACE")"
grep -q "^Message" "$TAVIX_TEST_TRACE" && fail "a message was shown: $(grep '^Message' "$TAVIX_TEST_TRACE")"
for k in 0 1 2; do
  want=$(echo "440 660 880" | cut -d' ' -f$((k + 1)))
  f=$(dominant_freq "$E2E_TMP/rec.raw" "$(echo "$k * 2 + 0.5" | bc)" 1)
  check_freq "$f" "$want" || fail "track $((k + 1)): recorded $f Hz, wanted $want"
done
secs=$(heard_seconds "$E2E_TMP/rec.raw")
within "$secs" 5.6 6.6 || fail "the tracks together are not the file's 6 seconds: heard $secs s"
pass "the sheet's three tracks play in order, each its span"

# With new files joining lists (a new settings file), the sheet's list takes the folder's other
# files at the window's first activation; the sheet's track 2 still follows its track 1.
folder=$E2E_TMP/Sheet
mkdir -p "$folder"
sox -n -r 44100 -c 2 "$E2E_TMP/p440long.wav" synth 4 sine 440 gain -6 || fail "sox"
sox "$E2E_TMP/p440long.wav" "$E2E_TMP/p660.wav" "$folder/album.wav" || fail "sox concat"
sox -n -r 44100 -c 2 "$folder/other.wav" synth 2 sine 1000 gain -6 || fail "sox"
printf 'FILE "album.wav" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE "One"\r\n    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n    TITLE "Two"\r\n    INDEX 01 00:04:00\r\n' >"$folder/album.cue"
dir=$(make_player_dir cue-folder)
: >"$TAVIX_TEST_TRACE"
"$dir/tavix" "$folder/album.cue" >"$E2E_TMP/out2.log" 2>&1 &
pid=$!; E2E_PIDS+=($pid)
wait_for 10 grep -q "^Play " "$TAVIX_TEST_TRACE" || fail "no play: $(cat "$TAVIX_TEST_TRACE")"
wait_for 10 bash -c "grep -qs other.wav '$dir'/playlists/*.m3u8" || fail "the folder's other file never joined the list"
[ "$(grep -c '^Play ' "$TAVIX_TEST_TRACE")" -eq 1 ] || fail "track 1 ended before the list took the folder's file"
wait_for 10 bash -c "[ \$(grep -c '^Play ' '$TAVIX_TEST_TRACE') -ge 2 ]" || fail "nothing followed track 1"
record_start "$E2E_TMP/rec2.raw"
sleep 0.8
record_stop
kill "$pid"; wait "$pid" 2>/dev/null
second=$(grep '^Play ' "$TAVIX_TEST_TRACE" | sed -n 2p)
[[ $second == *"album.wav|"* ]] || fail "after track 1 came '$second', not the sheet's track 2"
f=$(dominant_freq "$E2E_TMP/rec2.raw" 0 0.5)
check_freq "$f" 660 || fail "after track 1 the sink played $f Hz, not track 2's 660"
pass "the sheet's track 2 follows track 1 after the folder's other file joined the list"

# A sheet places tracks to the frame (1/75 s): each starts at its INDEX and ends where the next one
# starts, and one track of the file flows into the next with nothing between and nothing twice.
# Tones of 2 s 40 frames, 1 s 55 frames and 2 s; the recording's pitch in 10 ms steps gives each
# tone's stretch as heard.
dir=$(make_player_dir cue-frames)
printf '[main]\r\nadd_to_list=0\r\n' >"$dir/tavix.ini"
: >"$TAVIX_TEST_TRACE"
sox -r 44100 -c 2 -n "$E2E_TMP/f1.wav" synth 111720s sine 440 gain -6 || fail "sox"
sox -r 44100 -c 2 -n "$E2E_TMP/f2.wav" synth 76440s sine 660 gain -6 || fail "sox"
sox -r 44100 -c 2 -n "$E2E_TMP/f3.wav" synth 88200s sine 880 gain -6 || fail "sox"
mkdir -p "$E2E_TMP/frames"
sox "$E2E_TMP/f1.wav" "$E2E_TMP/f2.wav" "$E2E_TMP/f3.wav" "$E2E_TMP/frames/album.wav" || fail "sox concat"
printf 'TITLE "Frames"\r\nFILE "album.wav" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n    INDEX 01 00:02:40\r\n  TRACK 03 AUDIO\r\n    INDEX 01 00:04:20\r\n' >"$E2E_TMP/frames/album.cue"
record_play "$E2E_TMP/frames.raw" "$dir" "$E2E_TMP/frames/album.cue" 14
[ "$(grep -c "^Play " "$TAVIX_TEST_TRACE")" -eq 3 ] || fail "frames: expected three tracks, trace: $(cat "$TAVIX_TEST_TRACE")"
heard=$(python3 - "$E2E_TMP/frames.raw" <<'PY'
import struct, sys
d = open(sys.argv[1], 'rb').read(); n = len(d) // 4
x = struct.unpack('<%dh' % (n * 2), d[:n * 4])[0::2]
W = 441
def tone(seg):
    if max(map(abs, seg)) < 1000:
        return 0
    c = [i for i in range(1, len(seg)) if seg[i - 1] < 0 <= seg[i]]
    f = (len(c) - 1) * 44100 / (c[-1] - c[0]) if len(c) > 2 else 0
    return min((440, 660, 880), key=lambda t: abs(t - f)) if f else 0
runs = []
for a in range(0, n - W, W):
    t = tone(x[a:a + W])
    if runs and runs[-1][0] == t:
        runs[-1][1] += 1
    else:
        runs.append([t, 1])
# the tones heard in order, each with its length in ms; a lone odd window at a join is the join
runs = [r for r in runs if r[1] > 1]
while runs and runs[0][0] == 0:
    runs.pop(0)
while runs and runs[-1][0] == 0:
    runs.pop()
print(' '.join('%d:%d' % (t, k * 10) for t, k in runs))
PY
)
set -- $heard
[ $# -eq 3 ] || fail "frames: heard $heard, wanted 440, 660 and 880 Hz once each with nothing between"
for pair in "1 440 2533" "2 660 1733" "3 880 2000"; do
  read -r k f ms <<<"$pair"
  got=${!k}
  [ "${got%%:*}" = "$f" ] || fail "frames: track $k sounds ${got%%:*} Hz (heard $heard)"
  within "${got##*:}" $((ms - 30)) $((ms + 30)) || fail "frames: track $k lasts ${got##*:} ms, the sheet says $ms (heard $heard)"
done
pass "tracks start and end at the sheet's frames and join without a break: $heard"
