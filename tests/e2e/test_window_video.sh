#!/usr/bin/env bash
# A video in the running player (openbox, PulseAudio null sink): red in the vision panel with 440 Hz
# recorded; a seek to 10 s gives blue and 880 Hz; a pause is silent and keeps the picture. The program
# exports no FFmpeg symbol (its own FFmpeg must not meet the one libmpv brings). Prints the player's
# CPU while the video plays.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/playback_lib.sh"

nm -D "$TAVIX_BIN/tavix" | grep -q ' av_' && fail "the program exports FFmpeg symbols: $(nm -D "$TAVIX_BIN/tavix" | grep ' av_' | head -3)"
pass "no av_ symbol exported"

start_compositor
export TAVIX_TEST_TRACE=$E2E_TMP/trace.txt

# 320 x 240: red with 440 Hz for 10 s, then blue with 880 Hz for 20 s: each part outlasts the checks
# made in it on a loaded machine (the program ends with its temporary list at the file's end)
video=$E2E_TMP/video.mp4
ffmpeg -v error -y -f lavfi -i color=c=red:s=320x240:d=10:r=25 -f lavfi -i color=c=blue:s=320x240:d=20:r=25 \
  -f lavfi -i sine=f=440:d=10 -f lavfi -i sine=f=880:d=20 \
  -filter_complex '[0:v][2:a][1:v][3:a]concat=n=2:v=1:a=1[v][a]' -map '[v]' -map '[a]' \
  -c:v libx264 -pix_fmt yuv420p -g 25 -c:a aac "$video" || fail "ffmpeg"

dir=$(make_player_dir video)
ini_with "$dir" vision=1 list_panel=0 add_to_list=0 position_tune=10 \
  "hk_rewind=Ctrl+Alt+F7|F7" "hk_forward=Ctrl+Alt+F8|F8" "hk_play=Ctrl+Alt+F9|F9"

# panel_colour: the mean colour of the middle of the window (the panel) as "r g b"
panel_colour() {
  local geometry
  geometry=$(xdotool getwindowgeometry --shell "$win" 2>/dev/null)
  case "$geometry" in *WIDTH=*) ;; *) fail "the player's window $win is gone" ;; esac
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$geometry"
  import -window root -crop "$((WIDTH / 2))x$((HEIGHT / 2))+$((X + WIDTH / 4))+$((Y + HEIGHT / 4))" +repage "$E2E_TMP/shot.png" \
    || fail "no screenshot"
  convert "$E2E_TMP/shot.png" -format '%[fx:int(255*mean.r)] %[fx:int(255*mean.g)] %[fx:int(255*mean.b)]' info:
}
is_red() { read -r r g b < <(panel_colour); [ "$r" -ge 180 ] && [ "$g" -le 60 ] && [ "$b" -le 60 ]; }
is_blue() { read -r r g b < <(panel_colour); [ "$b" -ge 180 ] && [ "$r" -le 60 ] && [ "$g" -le 60 ]; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$player/stat"; }

PULSE_LATENCY_MSEC=20 record_start "$E2E_TMP/red.raw"
: >"$TAVIX_TEST_TRACE"
"$dir/tavix" "$video" >>"$E2E_TMP/player.log" 2>&1 &
player=$!; E2E_PIDS+=($player)
wait_for 10 grep -q "^Play " "$TAVIX_TEST_TRACE" || fail "no Play in the trace: $(cat "$TAVIX_TEST_TRACE")"
# the main window is the one titled by the playing entry (a message box or menu would be another)
main_window() { xdotool search --all --onlyvisible --pid "$player" --name '^video$' 2>/dev/null | head -1; }
main_window_shown() { [ -n "$(main_window)" ]; }
wait_for 10 main_window_shown || fail "no window titled by the video"
win=$(main_window)
t0=$(cpu_ticks); s0=$(date +%s%N)
wait_for 8 is_red || fail "the panel is not red: $(panel_colour)"
sleep 0.4
t1=$(cpu_ticks); s1=$(date +%s%N)
record_stop
f=$(dominant_freq "$E2E_TMP/red.raw" 0.1 0.4)
check_freq "$f" 440 || fail "heard $f Hz with the red picture, not 440"
pass "red picture, $f Hz"
echo "cpu while the video plays: $(( (t1 - t0) * 100 * 1000000000 / $(getconf CLK_TCK) / (s1 - s0) )) % of one core"

# F7 goes back towards the start, F8 a step of 10 s from there: into the blue part
xdotool windowactivate --sync "$win" key F7 || fail "xdotool"
wait_for 5 grep -q '^Seek ' "$TAVIX_TEST_TRACE" || fail "F7 did not seek: $(cat "$TAVIX_TEST_TRACE")"
back=$(grep '^Seek ' "$TAVIX_TEST_TRACE" | tail -1 | cut -d' ' -f2)
[ "$back" -lt 50 ] || fail "F7 went back only to $back tenths"
xdotool key F8 || fail "xdotool"
wait_for 5 grep -q "^Seek $((back + 100))\$" "$TAVIX_TEST_TRACE" || fail "no seek to 10 s on: $(cat "$TAVIX_TEST_TRACE")"
wait_for 5 is_blue || fail "the panel is not blue after the seek: $(panel_colour)"
# the picture follows the heard position: from blue on, no sound from before the jump is left; the
# sound after a jump may come a little after the picture on a loaded machine, so listen a little later
PULSE_LATENCY_MSEC=20 record_start "$E2E_TMP/blue.raw"
sleep 1
record_stop
f=$(dominant_freq "$E2E_TMP/blue.raw" 0.45 0.4)
check_freq "$f" 880 || fail "heard $f Hz after the seek to 10 s, not 880"
pass "seek to 10 s: blue picture, $f Hz"

xdotool key F9 || fail "xdotool"
sleep 0.3
PULSE_LATENCY_MSEC=20 record_start "$E2E_TMP/pause.raw"
sleep 1.5  # a time the sound, had it played on, would fill
record_stop
level=$(rms "$E2E_TMP/pause.raw" 0 1)
[ "$level" -le 30 ] || fail "the pause is not silent (rms $level)"
is_blue || fail "the paused picture is gone: $(panel_colour)"
pass "pause: silent (rms $level), the picture stays"
kill "$player" 2>/dev/null
