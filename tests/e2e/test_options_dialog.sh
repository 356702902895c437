#!/bin/bash
# The options dialog of the whole player: F1, E and Ctrl+F open it under its mode captions in the three
# interface languages, as a fixed-size window transient for the player, and Escape closes it. The
# equaliser stored on with band 5 at +12 dB raises a 1 kHz tone by 12 dB and leaves 100 Hz alone.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/playback_lib.sh"

export TAVIX_TEST_TRACE=$E2E_TMP/trace.txt
player_window() { xdotool search --onlyvisible --pid "$1" --name "^Tavix\$" 2>/dev/null | head -1; }
close_player() {
  kill "$1" 2>/dev/null
  wait_for 10 bash -c "! kill -0 $1 2>/dev/null" || kill -9 "$1" 2>/dev/null
}
# dialog_named NAME: the player's visible window of that exact name (xdotool's own name search
# cannot match Chinese text)
dialog_named() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$1" ] && { echo "$w"; return 0; }
  done
  return 1
}
# open_mode PLAYER_WIN KEY CAPTION: the key pressed on the player opens a window named CAPTION
open_mode() {
  xdotool windowactivate --sync "$1" 2>/dev/null
  xdotool key --clearmodifiers "$2"
  wait_for 5 dialog_named "$3" || fail "$2 did not open \"$3\" under $lang"
  local dlg
  dlg=$(dialog_named "$3")
  xprop -id "$dlg" WM_TRANSIENT_FOR | grep -qi "$(printf '0x%x' "$1")" \
    || fail "\"$3\" is not transient for the player: $(xprop -id "$dlg" WM_TRANSIENT_FOR)"
  local hints min max
  hints=$(xprop -id "$dlg" WM_NORMAL_HINTS)
  min=$(echo "$hints" | sed -n 's/.*minimum size: \([0-9]* by [0-9]*\).*/\1/p')
  max=$(echo "$hints" | sed -n 's/.*maximum size: \([0-9]* by [0-9]*\).*/\1/p')
  [ -n "$min" ] && [ "$min" = "$max" ] || fail "\"$3\" can be resized: $hints"
  xdotool windowactivate --sync "$dlg" 2>/dev/null
  xdotool key --clearmodifiers Escape
  wait_for 5 bash -c "! xdotool search --onlyvisible --pid $pid 2>/dev/null | grep -qx $dlg" \
    || fail "Escape did not close \"$3\""
}

sox -n -r 44100 -c 2 "$E2E_TMP/find.wav" synth 1 sine 440 gain -24 || fail "sox"
for case in "en_US.UTF-8|Options F1|Equalizer|Find Ctrl+F" "zh_CN.UTF-8|选项 F1|均衡器|查找 Ctrl+F" \
  "zh_TW.UTF-8|選項 F1|等化器|尋找Ctrl+F"; do
  IFS='|' read -r lang options eq find <<<"$case"
  dir=$(make_player_dir "${lang%%.*}")
  # find needs a list with rows; auto play off keeps the player quiet
  mkdir -p "$dir/playlists"
  printf '#EXTM3U\n%s\n' "$E2E_TMP/find.wav" >"$dir/playlists/Find.m3u8"
  ini_with "$dir" "auto_play=0"
  : >"$TAVIX_TEST_TRACE"
  LANG=$lang LC_ALL=$lang "$dir/tavix" >>"$E2E_TMP/out.log" 2>&1 &
  pid=$!; E2E_PIDS+=($pid)
  wait_for 10 grep -q "^Started" "$TAVIX_TEST_TRACE" || fail "the player did not start"
  wait_for 10 bash -c "[ -n \"\$(xdotool search --onlyvisible --pid $pid 2>/dev/null)\" ]" || fail "no window"
  win=$(xdotool search --onlyvisible --pid "$pid" | head -1)
  open_mode "$win" F1 "$options"
  open_mode "$win" e "$eq"
  open_mode "$win" ctrl+f "$find"
  close_player $pid
  pass "F1, E and Ctrl+F open \"$options\", \"$eq\" and \"$find\" under $lang"
done

# the equaliser's level, against the same file with the equaliser off
sox -n -r 44100 -c 2 "$E2E_TMP/low.wav" synth 2 sine 100 gain -24 || fail "sox"
sox -n -r 44100 -c 2 "$E2E_TMP/high.wav" synth 2 sine 1000 gain -24 || fail "sox"
sox "$E2E_TMP/low.wav" "$E2E_TMP/high.wav" "$E2E_TMP/Two Tones.wav" || fail "sox"
levels() {  # levels RECORDING: dB of the 100 Hz part and of the 1 kHz part, from the first sound
  python3 - "$1" <<'PY'
import sys, struct, math
d = open(sys.argv[1], 'rb').read(); n = len(d) // 4
left = struct.unpack('<%dh' % (n * 2), d[:n * 4])[0::2]
first = next(i for i, v in enumerate(left) if abs(v) > 30)
def db(a, b):
    seg = left[first + int(a * 44100):first + int(b * 44100)]
    return 20 * math.log10(math.sqrt(sum(v * v for v in seg) / len(seg)) / 32768)
print('%.2f %.2f' % (db(0.5, 1.5), db(2.5, 3.5)))
PY
}
# long_enough RECORDING: it holds the 3.5 s from the first sound that levels reads
long_enough() {
  python3 - "$1" <<'PY'
import sys, struct
d = open(sys.argv[1], 'rb').read(); n = len(d) // 4
left = struct.unpack('<%dh' % (n * 2), d[:n * 4])[0::2]
first = next((i for i, v in enumerate(left) if abs(v) > 30), None)
sys.exit(0 if first is not None and n - first >= 3.6 * 44100 else 1)
PY
}
for on in 0 1; do
  dir=$(make_player_dir "eq$on")
  printf '[main]\neq_on=%s\neq_preset=0\neq_custom=0,0,0,0,12,0,0,0,0,0\n' "$on" >"$dir/tavix.ini"
  : >"$TAVIX_TEST_TRACE"
  record_start "$E2E_TMP/eq$on.raw"
  "$dir/tavix" "$E2E_TMP/Two Tones.wav" >>"$E2E_TMP/out.log" 2>&1 &
  pid=$!; E2E_PIDS+=($pid)
  wait_for 10 grep -q "^Play " "$TAVIX_TEST_TRACE" || fail "the file did not play"
  wait_for 10 long_enough "$E2E_TMP/eq$on.raw" || fail "the file was not heard for 3.5 s"
  record_stop
  close_player $pid
done
read -r low0 high0 <<<"$(levels "$E2E_TMP/eq0.raw")"
read -r low1 high1 <<<"$(levels "$E2E_TMP/eq1.raw")"
rise=$(python3 -c "print($high1 - $high0)")
flat=$(python3 -c "print($low1 - $low0)")
within "$rise" 11.5 12.5 || fail "1 kHz rose by $rise dB with band 5 at +12 (off: $high0, on: $high1)"
within "$flat" -0.5 0.5 || fail "100 Hz changed by $flat dB"
pass "band 5 at +12 dB raises 1 kHz by $rise dB and leaves 100 Hz within $flat dB"
