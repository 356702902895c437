#!/usr/bin/env bash
# A video in the running player (openbox, PulseAudio null sink): red in the vision panel with 440 Hz
# recorded; a seek to 3 s gives blue and 880 Hz; a pause is silent and keeps the picture. The program
# exports no FFmpeg symbol (its own FFmpeg must not meet the one libmpv brings). Prints the player's
# CPU while the video plays.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/playback_lib.sh"

nm -D "$TAVIX_BIN/tavix" | grep -q ' av_' && fail "the program exports FFmpeg symbols: $(nm -D "$TAVIX_BIN/tavix" | grep ' av_' | head -3)"
pass "no av_ symbol exported"

start_compositor
command -v openbox >/dev/null || fail "openbox is not installed"
openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
E2E_PIDS+=($!)
export TAVIX_TEST_TRACE=$E2E_TMP/trace.txt

# 320 x 240: red with 440 Hz for 2 s, then blue with 880 Hz (3 s, room for the checks after the seek)
video=$E2E_TMP/video.mp4
ffmpeg -v error -y -f lavfi -i color=c=red:s=320x240:d=2:r=25 -f lavfi -i color=c=blue:s=320x240:d=3:r=25 \
  -f lavfi -i sine=f=440:d=2 -f lavfi -i sine=f=880:d=3 \
  -filter_complex '[0:v][2:a][1:v][3:a]concat=n=2:v=1:a=1[v][a]' -map '[v]' -map '[a]' \
  -c:v libx264 -pix_fmt yuv420p -g 25 -c:a aac "$video" || fail "ffmpeg"

dir=$(make_player_dir video)
ini_with "$dir" vision=1 list_panel=0 add_to_list=0 position_tune=3 \
  "hk_rewind=Ctrl+Alt+F7|F7" "hk_forward=Ctrl+Alt+F8|F8" "hk_play=Ctrl+Alt+F9|F9"

# panel_colour: the mean colour of the middle of the window (the panel) as "r g b"
panel_colour() {
  eval "$(xdotool getwindowgeometry --shell "$win")"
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
wait_for 10 bash -c "xdotool search --onlyvisible --pid $player >/dev/null" || fail "no window"
win=$(xdotool search --onlyvisible --pid "$player" | head -1)
t0=$(cpu_ticks); s0=$(date +%s%N)
wait_for 3 is_red || fail "the panel is not red: $(panel_colour)"
sleep 0.4
t1=$(cpu_ticks); s1=$(date +%s%N)
record_stop
f=$(dominant_freq "$E2E_TMP/red.raw" 0.1 0.4)
check_freq "$f" 440 || fail "heard $f Hz with the red picture, not 440"
pass "red picture, $f Hz"
echo "cpu while the video plays: $(( (t1 - t0) * 100 * 1000000000 / $(getconf CLK_TCK) / (s1 - s0) )) % of one core"

xdotool windowactivate --sync "$win" key F7 F8 || fail "xdotool"
wait_for 3 bash -c "grep -q '^Seek 30' '$TAVIX_TEST_TRACE'" || fail "no seek to 3 s: $(cat "$TAVIX_TEST_TRACE")"
wait_for 2 is_blue || fail "the panel is not blue after the seek: $(panel_colour)"
# the picture follows the heard position: from blue on, no sound from before the jump is left; the
# sound after a jump may come a little after the picture on a loaded machine, so listen a little later
PULSE_LATENCY_MSEC=20 record_start "$E2E_TMP/blue.raw"
sleep 1
record_stop
f=$(dominant_freq "$E2E_TMP/blue.raw" 0.45 0.4)
check_freq "$f" 880 || fail "heard $f Hz after the seek to 3 s, not 880"
pass "seek to 3 s: blue picture, $f Hz"

xdotool key F9 || fail "xdotool"
sleep 0.3
PULSE_LATENCY_MSEC=20 record_start "$E2E_TMP/pause.raw"
sleep 1.5  # past the file's end, had it played on
record_stop
level=$(rms "$E2E_TMP/pause.raw" 0 1)
[ "$level" -le 30 ] || fail "the pause is not silent (rms $level)"
is_blue || fail "the paused picture is gone: $(panel_colour)"
pass "pause: silent (rms $level), the picture stays"
kill "$player" 2>/dev/null
