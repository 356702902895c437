#!/bin/bash
# `cmake --install` into a temporary prefix: the desktop entry and the AppStream metainfo pass their
# validators without a remark, the icon lies in the hicolor theme, and the installed player, run
# from a program folder it cannot write, keeps its settings in the XDG folders.
. "$(dirname "$0")/lib.sh"
: "${TAVIX_BINARY_DIR:?TAVIX_BINARY_DIR must name the build folder}"

prefix=$E2E_TMP/prefix
cmake --install "$TAVIX_BINARY_DIR" --prefix "$prefix" >"$E2E_TMP/install.log" 2>&1 || fail "cmake --install: $(cat "$E2E_TMP/install.log")"
[ -x "$prefix/bin/tavix" ] || fail "no bin/tavix in the prefix"
[ -d "$prefix/lib/tavix/plugins" ] || fail "no plugins folder beside the program"
[ -f "$prefix/share/icons/hicolor/scalable/apps/tavix.svg" ] || fail "no icon in the hicolor theme"
entry=$prefix/share/applications/tavix.desktop
[ -f "$entry" ] || fail "no desktop entry"
out=$(desktop-file-validate "$entry" 2>&1) && [ -z "$out" ] || fail "desktop-file-validate: $out"
grep -qx 'StartupWMClass=Tavix' "$entry" || fail "the entry's StartupWMClass is not the window's class"
metainfo=$(ls "$prefix"/share/metainfo/*.metainfo.xml 2>/dev/null | head -1)
[ -n "$metainfo" ] || fail "no AppStream metainfo"
out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || fail "appstreamcli: $out"
echo "$out" | grep -q '^[EWIP]:' && fail "appstreamcli remarks: $out"
pass "installed files validate"

# the program folder read-only, as an installed one is for its user (root writes anywhere else)
export XDG_CONFIG_HOME=$E2E_TMP/config XDG_DATA_HOME=$E2E_TMP/data
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
export TAVIX_TEST_TRACE=$E2E_TMP/trace.txt
: >"$TAVIX_TEST_TRACE"
if ! unshare -m true 2>/dev/null; then
  echo "skip: no mount namespace here, the read-only program folder is not checked"
  exit 0
fi
unshare -m sh -c 'mount --bind -o ro "$1" "$1" && exec "$1/bin/tavix"' sh "$prefix" >"$E2E_TMP/player.log" 2>&1 &
PLAYER_PID=$!; E2E_PIDS+=($PLAYER_PID)
wait_for 10 grep -q "^Started" "$TAVIX_TEST_TRACE" || fail "the installed player did not start: $(cat "$E2E_TMP/player.log")"
wait_for 10 xdotool search --onlyvisible --name "^Tavix\$" || fail "no window"
WIN=$(xdotool search --onlyvisible --name "^Tavix\$" | head -1)
[ "$(xprop -id "$WIN" WM_CLASS | grep -o '"[^"]*"$')" = '"Tavix"' ] || fail "the window's class is $(xprop -id "$WIN" WM_CLASS)"
# a changed option, then Exit (X), so the settings are saved
xdotool windowactivate --sync "$WIN" key --clearmodifiers t
sleep 0.3
xdotool key --clearmodifiers x
wait_for 10 bash -c "! kill -0 $PLAYER_PID" || fail "the player did not exit"
[ -s "$XDG_CONFIG_HOME/tavix/tavix.ini" ] || fail "no settings in \$XDG_CONFIG_HOME/tavix: $(find "$E2E_TMP" -name tavix.ini)"
[ -e "$prefix/lib/tavix/tavix.ini" ] && fail "settings were written beside the installed program"
pass "the installed player keeps its settings in the XDG folders"
echo "all install checks passed"
