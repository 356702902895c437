# Shared helpers for whole-program tests. Needs DISPLAY and the servers of scripts/test-env.sh.
set -uo pipefail
: "${TAVIX_BIN:?TAVIX_BIN must name the folder of the built programs}"
E2E_TMP=$(mktemp -d /tmp/tavix-e2e.XXXXXX)
E2E_PIDS=()
e2e_cleanup() {
  local p
  for p in "${E2E_PIDS[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

# wait_for SECONDS COMMAND...: polls every 50 ms
wait_for() {
  local limit=$1; shift
  local end=$(( $(date +%s%N) + limit * 1000000000 ))
  while [ "$(date +%s%N)" -lt "$end" ]; do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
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

# start_compositor: a compositing manager for the per-pixel-alpha window, with the tools that
# take screenshots of it
start_compositor() {
  command -v xcompmgr >/dev/null || fail "xcompmgr is not installed"
  command -v import >/dev/null || fail "ImageMagick's import is not installed"
  xcompmgr -n >/dev/null 2>&1 &
  E2E_PIDS+=($!)
  sleep 0.5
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
# started and shows its window; sets $player (its process) and $wid (its window)
player_windows() { xdotool search --onlyvisible --pid "$player" 2>/dev/null; }
player_has_window() { [ -n "$(player_windows)" ]; }
start_player() {
  local dir=$1; shift
  : >"$TAVIX_TEST_TRACE"
  "$dir/tavix" "$@" >>"$E2E_TMP/player.log" 2>&1 &
  player=$!; E2E_PIDS+=($player)
  wait_for 15 grep -q '^Started' "$TAVIX_TEST_TRACE" || fail "the player did not start"
  wait_for 10 player_has_window || fail "the player shows no window"
  wid=$(player_windows | head -1)
}
