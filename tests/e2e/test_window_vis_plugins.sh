#!/usr/bin/env bash
# Visualisation plug-ins in the running player, each alone in plugins/ with the vision on (vis=3) and a
# tone playing: the test plug-in's level colour fills the panel; projectM's panel is not uniform after
# 2 s, and minimising the window ends its drawing thread within the stop deadline.
source "$(dirname "$0")/lib.sh"
start_compositor
plugins=$TAVIX_BIN/../test-plugins/vis
export TAVIX_TEST_TRACE=$E2E_TMP/trace.txt
export TAVIX_VIS_MILK_PRESET="Geiss - Cosmic Dust 2.milk"
sox -n -r 44100 -c 2 "$E2E_TMP/Tone.wav" synth 30 sine 1000 gain -6 || fail "sox"

# start_with PLUGIN: a player whose only visualisation is PLUGIN, playing the tone; sets $player, $win
start_with() {
  local dir
  dir=$(make_player_dir "$1")
  mkdir -p "$dir/plugins"
  ln -s "$(realpath "$plugins/$1.so")" "$dir/plugins/$1.so"
  printf '[main]\r\nvision=1\r\nvis=3\r\nlist_panel=0\r\nadd_to_list=0\r\n' >"$dir/tavix.ini"
  : >"$TAVIX_TEST_TRACE"
  "$dir/tavix" "$E2E_TMP/Tone.wav" 2>>"$E2E_TMP/player.log" &
  player=$!
  E2E_PIDS+=($player)
  wait_for 10 grep -q "^Play " "$TAVIX_TEST_TRACE" || fail "$1: no Play in the trace"
  wait_for 10 bash -c "xdotool search --onlyvisible --pid $player >/dev/null" || fail "$1: no window"
  win=$(xdotool search --onlyvisible --pid "$player" | head -1)
}
# panel_shot FILE: the middle of the window (the panel, clear of the strips at its edges)
panel_shot() {
  eval "$(xdotool getwindowgeometry --shell "$win")"
  import -window root -crop "$((WIDTH / 2))x$((HEIGHT / 2))+$((X + WIDTH / 4))+$((Y + HEIGHT / 4))" +repage "$1" || fail "no screenshot"
}
# the desktop's power-off: the player closes as from its window, and must exit cleanly
stop_player() {
  kill "$player" 2>/dev/null
  wait "$player" 2>/dev/null
  local rc=$?
  [ "$rc" -eq 0 ] || fail "the player did not close cleanly (exit status $rc)"
}

# 1. vis_test: red for the level, blue for the rest, the same everywhere in the panel
start_with vis_test
sleep 1.5
panel_shot "$E2E_TMP/test.png"
read -r r g b sd < <(convert "$E2E_TMP/test.png" -format '%[fx:int(255*mean.r)] %[fx:int(255*mean.g)] %[fx:int(255*mean.b)] %[fx:int(1000*standard_deviation)]' info:)
[ "$g" -le 2 ] && [ "$r" -ge 40 ] && [ $((r + b)) -ge 250 ] && [ $((r + b)) -le 260 ] \
  || fail "the panel is ($r,$g,$b), not the level colour"
[ "$sd" -le 5 ] || fail "the level colour does not fill the panel (deviation $sd)"
pass "vis_test's level colour ($r,$g,$b) fills the panel"
stop_player

# 2. projectM: a moving picture, then its thread ends when the window is minimised
start_with vis_milk_projectm
sleep 2
panel_shot "$E2E_TMP/milk.png"
sd=$(convert "$E2E_TMP/milk.png" -format '%[fx:int(1000*standard_deviation)]' info:)
[ "$sd" -ge 20 ] || fail "projectM's panel is uniform (deviation $sd)"
pass "projectM draws in the panel (deviation $sd)"
# the plug-in names its drawing thread; the player may start threads of its own meanwhile
drawing() { grep -qx projectm /proc/"$player"/task/*/comm 2>/dev/null; }
drawing || fail "projectM's drawing thread is not found"
xdotool windowminimize "$win"
wait_for 5 bash -c "! grep -qx projectm /proc/$player/task/*/comm 2>/dev/null" || fail "projectM's thread still runs after the minimise"
pass "minimising ended projectM's thread"
stop_player
