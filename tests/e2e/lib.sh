# Shared helpers for whole-program tests. Needs DISPLAY and the servers of scripts/test-env.sh.
set -uo pipefail
: "${TAVIX_BIN:?TAVIX_BIN must name the folder of the built programs}"
E2E_TMP=$(mktemp -d /tmp/tavix-e2e.XXXXXX)
E2E_PIDS=()
E2E_PULSE_MODULES=()
e2e_cleanup() {
  local p
  for p in "${E2E_PIDS[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  for p in "${E2E_PULSE_MODULES[@]}"; do pactl unload-module "$p" 2>/dev/null || true; done
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

# wait_for SECONDS COMMAND...: polls every 50 ms (the clock read from bash, not a date process a poll)
wait_for() {
  local limit=$1; shift
  local end=$(( ${EPOCHREALTIME//[!0-9]/} + limit * 1000000 ))
  while [ "${EPOCHREALTIME//[!0-9]/}" -lt "$end" ]; do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}

# mouse_to X Y: the pointer moved to that point of the screen and waited for there. xdotool's own
# mousemove --sync waits for the pointer to move, and stalls for some 15 s when it already rests there.
mouse_to() {
  [ "$(xdotool getmouselocation --shell 2>/dev/null | head -2 | tr '\n' ' ')" = "X=$1 Y=$2 " ] \
    || xdotool mousemove --sync "$1" "$2"
}

# Visible top-level windows named exactly NAME
count_windows() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l; }

# A player copy with its own program folder (so its settings and playlists are private to the test).
make_player_dir() {
  local dir=$E2E_TMP/player-$1
  mkdir -p "$dir"
  cp "$TAVIX_BIN/tavix" "$dir/"
  echo "$dir"
}

# window_count_is N NAME / window_count_at_least N NAME: for use with wait_for (evaluated at each poll)
window_count_is() { [ "$(count_windows "$2")" -eq "$1" ]; }
window_count_at_least() { [ "$(count_windows "$2")" -ge "$1" ]; }

# ini_text FILE: the settings file as UTF-8 lines without CR (it is UTF-16LE when it starts with its mark)
ini_text() {
  if [ "$(head -c 2 "$1" | od -An -tx1 | tr -d ' ')" = fffe ]; then
    iconv -f UTF-16LE -t UTF-8 <(tail -c +3 "$1") | tr -d '\r'
  else
    tr -d '\r' <"$1"
  fi
}

# The system's Python, which has mutagen and Xlib; every python3 of the scripts is that one too
# (a version manager's shim first in PATH costs up to a second a call on a busy machine). A link
# first in PATH rather than a function: a server started with & is then the Python process itself,
# which the cleanup's kill ends.
export E2E_PY=/usr/bin/python3
mkdir -p "$E2E_TMP/python"
ln -s "$E2E_PY" "$E2E_TMP/python/python3"
export PATH=$E2E_TMP/python:$PATH

# set_flac_tags FILE KEY=VALUE...: writes those tags into the FLAC file; tag_of FILE KEY: the first
# value of its KEY read back ("" without one)
set_flac_tags() {
  "$E2E_PY" - "$@" <<'PY' || fail "mutagen could not tag $1"
import sys
from mutagen.flac import FLAC
f = FLAC(sys.argv[1])
for pair in sys.argv[2:]:
    key, value = pair.split('=', 1)
    f[key] = value
f.save()
PY
}
tag_of() {
  "$E2E_PY" -c 'import sys; from mutagen.flac import FLAC; print(FLAC(sys.argv[1]).get(sys.argv[2], [""])[0])' "$1" "$2"
}

# start_compositor: a compositing manager for the per-pixel-alpha window, with the tools that
# take screenshots of it, waited for until it owns the screen's compositing selection, the mark of
# a running compositing manager
compositor_running() {
  "$E2E_PY" -c 'import sys; from Xlib import display; d = display.Display()
sys.exit(d.get_selection_owner(d.intern_atom("_NET_WM_CM_S%d" % d.get_default_screen())) == 0)'
}
start_compositor() {
  command -v xcompmgr >/dev/null || fail "xcompmgr is not installed"
  command -v import >/dev/null || fail "ImageMagick's import is not installed"
  xcompmgr -n >/dev/null 2>&1 &
  E2E_PIDS+=($!)
  wait_for 5 compositor_running || fail "xcompmgr did not take the compositing selection"
}

# ini_with DIR KEY=VALUE...: a settings file of those keys of the main section, as the player stores it
ini_with() {
  local dir=$1; shift
  { printf '[main]\r\n'; printf '%s\r\n' "$@"; } | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$dir/tavix.ini"
}

# window_mapped WIN: the X window is mapped (viewable)
window_mapped() { xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable"; }

# net_wm_state_has WIN STATE: the window's _NET_WM_STATE holds _NET_WM_STATE_<STATE>
net_wm_state_has() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q "_NET_WM_STATE_$2"; }

# start_player DIR [ARGS...]: the player in DIR (TAVIX_TEST_TRACE set), waited for until it has
# started and shows its window; sets $player (its process) and $wid (its window). START_AS, when set,
# is a command prefix it runs under (AS_USER).
START_AS=()
player_windows() { xdotool search --onlyvisible --pid "$player" 2>/dev/null; }
player_has_window() { [ -n "$(player_windows)" ]; }
start_player() {
  local dir=$1; shift
  : >"$TAVIX_TEST_TRACE"
  "${START_AS[@]}" "$dir/tavix" "$@" >>"$E2E_TMP/player.log" 2>&1 &
  player=$!; E2E_PIDS+=($player)
  wait_for 15 grep -q '^Started' "$TAVIX_TEST_TRACE" || fail "the player did not start"
  wait_for 10 player_has_window || fail "the player shows no window"
  wid=$(player_windows | head -1)
}

# box_of TITLE: the visible window of that title (an open error's box is titled by the entry);
# press_enter TITLE: Enter on that box, as the user gives it; gone PID: the process has ended
box_of() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
box_shown() { [ -n "$(box_of "$1")" ]; }
press_enter() {
  local box
  box=$(box_of "$1")
  [ -n "$box" ] || fail "no box titled $1 to press Enter on"
  xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
  xdotool key --clearmodifiers Return
}
gone() { ! kill -0 "$1" 2>/dev/null; }

# The player as an ordinary user (nobody) sees what root's permission checks hide: a file without
# write permission is writable for root. user_setup (in the script's own shell, not in $(...)) makes
# AS_USER, the command prefix that runs a program as that user with a home, XDG and runtime folders
# of its own, the session's X server (which lets local users in) and the session's PulseAudio through
# an anonymous socket; the session bus is not that user's. TAVIX_TEST_TRACE, when set, is made
# writable for it (truncate it with ": >", which keeps its owner). make_user_player_dir NAME: a player
# copy whose folder that user owns.
E2E_USER=nobody
AS_USER=()
user_setup() {
  [ ${#AS_USER[@]} -gt 0 ] && return 0
  id "$E2E_USER" >/dev/null 2>&1 || fail "no user $E2E_USER to run the player as"
  command -v setpriv >/dev/null || fail "setpriv is not installed"
  chmod 755 "$E2E_TMP"
  local home=$E2E_TMP/user-home
  mkdir -p "$home/run" "$home/.config" "$home/.local/share" "$E2E_TMP/user-pulse"
  chmod 700 "$home/run"
  chown -R "$E2E_USER:" "$home"
  chmod 755 "$E2E_TMP/user-pulse"
  local module
  module=$(pactl load-module module-native-protocol-unix socket="$E2E_TMP/user-pulse/native" auth-anonymous=1) \
    || fail "no PulseAudio socket for $E2E_USER"
  E2E_PULSE_MODULES+=("$module")
  if [ -n "${TAVIX_TEST_TRACE:-}" ]; then
    touch "$TAVIX_TEST_TRACE"
    chown "$E2E_USER:" "$TAVIX_TEST_TRACE"
  fi
  AS_USER=(setpriv --reuid="$E2E_USER" --regid="$(id -g "$E2E_USER")" --clear-groups
    env HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_CONFIG_HOME="$home/.config"
    XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
    PULSE_SERVER="unix:$E2E_TMP/user-pulse/native" DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent")
}
make_user_player_dir() {
  [ ${#AS_USER[@]} -gt 0 ] || fail "user_setup has not run"
  local dir
  dir=$(make_player_dir "$1")
  chown -R "$E2E_USER:" "$dir"
  echo "$dir"
}

# map_rows WIN X N: ROW_Y[n], the window y of each row n (from 1) down to row N, found by moving the
# pointer down the track list at x, until a traced hint names row N, and reading the row number each
# traced hint names; click_row N then clicks row n there.
declare -A ROW_Y
ROW_WIN='' ROW_X=0
map_rows() {
  local y line n
  ROW_WIN=$1 ROW_X=$2
  ROW_Y=()
  eval "$(xdotool getwindowgeometry --shell "$ROW_WIN")"
  for y in $(seq 2 4 "$HEIGHT"); do
    xdotool mousemove --window "$ROW_WIN" "$ROW_X" "$y"
    sleep 0.03  # paces the pointer: a row shows its hint to a pointer that moved onto it
    # the row number the last traced hint names
    n=$(awk -F' [|] ' '/^Hint / { n = NF > 2 ? $(NF - 1) : "" } END { split(n, w, " "); print w[1] }' "$TAVIX_TEST_TRACE")
    [ -n "$n" ] && [ -z "${ROW_Y[$n]:-}" ] && ROW_Y[$n]=$((y + 3))
    [ -n "${ROW_Y[$3]:-}" ] && break
  done
  [ -n "${ROW_Y[$3]:-}" ] || fail "no hint named row $3: $(grep -a '^Hint' "$TAVIX_TEST_TRACE")"
}
click_row() { xdotool mousemove --window "$ROW_WIN" "$ROW_X" "${ROW_Y[$1]}" click 1; }
