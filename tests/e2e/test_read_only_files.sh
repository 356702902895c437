#!/usr/bin/env bash
# A settings file and a list without write permission keep their bytes and mode through a change of
# the list (a rating) and the close that saves both; the user is told once for each file. As an
# ordinary user and as root, for whom the system's own checks let every write through.
source "$(dirname "$0")/lib.sh"

export TAVIX_TEST_TRACE=$E2E_TMP/trace
user_setup
music=$E2E_TMP/music
mkdir -p "$music" && chmod 755 "$music"
ffmpeg -v error -f lavfi -i "sine=frequency=440:duration=2" "$music/tone.wav" || fail "ffmpeg"

unchanged() { [ "$(md5sum <"$1")" = "$2" ] && [ "$(stat -c %a "$1")" = 444 ]; }

# read_only_case WHO: WHO is "user" (nobody) or "root"
read_only_case() {
  local who=$1 dir run=()
  if [ "$who" = user ]; then
    dir=$(make_user_player_dir "ro-$who")
    run=("${AS_USER[@]}")
  else
    dir=$(make_player_dir "ro-$who")
  fi
  mkdir -p "$dir/playlists"
  local ini=$dir/tavix.ini list=$dir/playlists/mine.m3u8
  printf '#EXTM3U\r\n%s\r\n' "$music/tone.wav" >"$list"
  ini_with "$dir" "m3u=mine.m3u8" "auto_play=0"
  [ "$who" = user ] && chown -R "$E2E_USER:" "$dir"
  chmod 444 "$ini" "$list"
  local ini_md5 list_md5
  ini_md5=$(md5sum <"$ini"); list_md5=$(md5sum <"$list")

  START_AS=("${run[@]}")
  start_player "$dir"
  START_AS=()
  # a box of the player's over its window: the list's is titled by the list, the settings' has the
  # program's name, as the window has
  box_up() { { box_of "$list"; xdotool search --onlyvisible --name '^Tavix$' 2>/dev/null | grep -vx "$wid"; } | head -1; }
  # answer_box: Enter on the box up, as the user gives it, and the box gone
  answer_box() {
    local box
    box=$(box_up)
    xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
    xdotool key --clearmodifiers Return
    wait_for 5 eval '! window_mapped "$box"' || fail "$who: Enter did not close the box $(xdotool getwindowname "$box")"
  }
  # the start sorts the list (sort is on by default), which saves it: that refusal is told at once
  if wait_for 5 box_shown "$list"; then answer_box; fi
  # 3 rates the selected entry: the list has changed and is saved
  xdotool windowactivate --sync "$wid" key --clearmodifiers 3
  xdotool windowactivate --sync "$wid" key --clearmodifiers alt+F4 2>/dev/null || true
  # the close saves the settings and the list: each refusal is told, then the player ends
  local _
  for _ in 1 2 3 4; do
    wait_for 5 eval 'gone "$player" || [ -n "$(box_up)" ]'
    gone "$player" && break
    answer_box
  done
  wait_for 10 gone "$player" || fail "$who: the player did not end"
  unchanged "$ini" "$ini_md5" || fail "$who: the read-only settings file was replaced ($(stat -c %a "$ini"))"
  unchanged "$list" "$list_md5" || fail "$who: the read-only list was replaced ($(stat -c %a "$list"))"
  [ "$(grep -c "^Box $list\$" "$TAVIX_TEST_TRACE")" -eq 1 ] \
    || fail "$who: the list's refusal was told $(grep -c "^Box $list\$" "$TAVIX_TEST_TRACE") times"
  grep -q "^Box Tavix\$" "$TAVIX_TEST_TRACE" || fail "$who: the settings file's refusal was not told"
  [ "$(grep -c "^Box Tavix\$" "$TAVIX_TEST_TRACE")" -eq 1 ] || fail "$who: the settings file's refusal was told more than once"
  ls "$dir" "$dir/playlists" | grep -q '~tavix-' && fail "$who: a temporary was left behind"
  pass "$who: the read-only settings file and list keep their bytes and mode, each refusal told once"
}

read_only_case user
read_only_case root
