#!/bin/bash
# `cmake --install` into a temporary prefix: every installed file is in install_manifest.txt, the
# desktop entry and the AppStream metainfo pass their validators without a remark, the entry offers
# the player for every audio, CUE and playlist type it opens, the icons lie in the hicolor theme;
# the desktop's "Open with" offers it at once, with the prefix's bin/ off PATH; the uninstall takes
# away every file and folder the install made and nothing else; and the installed player keeps its settings and playlists in the XDG folders whoever runs it:
# root over a read-only prefix, an ordinary user over a read-only prefix and over a prefix of their own.
. "$(dirname "$0")/lib.sh"
: "${TAVIX_BINARY_DIR:?TAVIX_BINARY_DIR must name the build folder}"
: "${TAVIX_SOURCE_DIR:?TAVIX_SOURCE_DIR must name the source folder}"

chmod 755 "$E2E_TMP"  # the ordinary user reaches the prefix through it
prefix=$E2E_TMP/prefix
cmake --install "$TAVIX_BINARY_DIR" --prefix "$prefix" >"$E2E_TMP/install.log" 2>&1 || fail "cmake --install: $(cat "$E2E_TMP/install.log")"
[ -x "$prefix/bin/tavix" ] || fail "no bin/tavix in the prefix"
# (the desktop's MIME cache, refreshed by the install, is shared with every entry of the folder)
installed=$(cd "$prefix" && find . ! -type d ! -name mimeinfo.cache | sed "s|^\.|$prefix|" | sort)
listed=$(sort "$TAVIX_BINARY_DIR/install_manifest.txt")
[ "$installed" = "$listed" ] || fail "install_manifest.txt differs from what was installed: $(diff <(echo "$listed") <(echo "$installed"))"
for icon in $(cd "$TAVIX_SOURCE_DIR/data" && find icons -type f); do
  cmp -s "$TAVIX_SOURCE_DIR/data/$icon" "$prefix/share/$icon" || fail "the icon $icon is not installed"
done
pass "every installed file is in the manifest, the command link and each hicolor icon included"

entry=$prefix/share/applications/tavix.desktop
[ -f "$entry" ] || fail "no desktop entry"
out=$(desktop-file-validate "$entry" 2>&1) && [ -z "$out" ] || fail "desktop-file-validate: $out"
grep -qx 'StartupWMClass=Tavix' "$entry" || fail "the entry's StartupWMClass is not the window's class"
metainfo=$(ls "$prefix"/share/metainfo/*.metainfo.xml 2>/dev/null | head -1)
[ -n "$metainfo" ] || fail "no AppStream metainfo"
out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || fail "appstreamcli: $out"
echo "$out" | grep -q '^[EWIP]:' && fail "appstreamcli remarks: $out"
pass "installed files validate"

# "Open with": each type the shared MIME database gives a file the player reads (its audio types),
# a CUE sheet or a playlist, is in the entry
offered=";$(sed -n 's/^MimeType=//p' "$entry")"
exts=$("$TAVIX_BIN/tavix-audio" formats | cut -f1 | tr ';' '\n' | sed 's/^\*\.//')
[ -n "$exts" ] || fail "tavix-audio names no formats"
missing=
types_of() { awk -F: -v g="*.$1" 'tolower($3) == g { print $2 }' /usr/share/mime/globs2; }
for ext in $exts; do
  for t in $(types_of "$ext" | grep '^audio/'); do
    [[ $offered == *";$t;"* ]] || missing+=" $t(.$ext)"
  done
done
for ext in cue m3u m3u8; do
  for t in $(types_of "$ext"); do
    [[ $offered == *";$t;"* ]] || missing+=" $t(.$ext)"
  done
done
[ -z "$missing" ] || fail "the desktop entry does not offer the player for:$missing"
pass "the entry offers the player for every audio, CUE and playlist type it opens"

# "Open with" as a desktop session sees it: the prefix's share/ among the data folders, its bin/
# not on PATH
open_with() {
  env -i HOME="$E2E_TMP" PATH=/usr/bin:/bin XDG_DATA_HOME="$E2E_TMP/no-data" XDG_CONFIG_HOME="$E2E_TMP/no-config" \
    XDG_DATA_DIRS="$1/share" gio mime "$2" 2>&1
}
grep -qx "Exec=$prefix/bin/tavix %f" "$entry" || fail "the entry does not start the installed command: $(grep ^Exec= "$entry")"
for type in audio/flac application/x-cue; do
  offer=$(open_with "$prefix" "$type")
  [[ $offer == *tavix.desktop* ]] || fail "\"Open with\" does not offer the player for $type: $offer"
done
pass "\"Open with\" offers the installed player at once, without its bin/ on PATH"

# the uninstall, in a prefix whose applications folder was there before with an entry of another
# program: every installed file and every folder the install made go, the other entry stays and
# the MIME cache no longer names the player
other=$E2E_TMP/other
mkdir -p "$other/share/applications"
printf '[Desktop Entry]\nType=Application\nName=Other\nExec=true %%f\nMimeType=audio/flac;\n' >"$other/share/applications/other.desktop"
cmake --install "$TAVIX_BINARY_DIR" --prefix "$other" >"$E2E_TMP/install2.log" 2>&1 || fail "cmake --install: $(cat "$E2E_TMP/install2.log")"
[[ $(open_with "$other" audio/flac) == *tavix.desktop* ]] || fail "no \"Open with\" in the second prefix"
cmake --build "$TAVIX_BINARY_DIR" --target uninstall >"$E2E_TMP/uninstall.log" 2>&1 || fail "uninstall: $(cat "$E2E_TMP/uninstall.log")"
left=$(cd "$other" && find . | sort | tr '\n' ' ')
[ "$left" = ". ./share ./share/applications ./share/applications/mimeinfo.cache ./share/applications/other.desktop " ] \
  || fail "the uninstall left or took: $left"
grep -q tavix "$other/share/applications/mimeinfo.cache" && fail "the MIME cache still names the player: $(cat "$other/share/applications/mimeinfo.cache")"
[[ $(open_with "$other" audio/flac) == *other.desktop* ]] || fail "the other program's entry lost its type"
pass "the uninstall removes what the install made, folders included, and keeps the rest"

# run_installed USER: the installed player as USER with XDG folders of its own; an option changed
# (on top, t) and the player ended (x), so that its settings are saved; the folders checked
run_installed() {
  local user=$1 home=$E2E_TMP/home-$1
  mkdir -p "$home/run" "$home/config" "$home/data"
  chmod 700 "$home/run"
  printf 'autospawn = no\n' >"$home/pulse.conf"  # no sound server of the user's own is started
  chown -R "$user" "$home"
  local before
  before=$(cd "$prefix" && find . | sort)
  local trace=$home/trace.txt
  runuser -u "$user" -- env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$home" XDG_RUNTIME_DIR="$home/run" \
    XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" PULSE_CLIENTCONFIG="$home/pulse.conf" \
    TAVIX_TEST_TRACE="$trace" dbus-run-session -- "$prefix/bin/tavix" >"$E2E_TMP/player-$user.log" 2>&1 &
  player=$!; E2E_PIDS+=($player)
  wait_for 20 grep -q "^Started" "$trace" || fail "the installed player did not start as $user: $(cat "$E2E_TMP/player-$user.log")"
  wait_for 10 xdotool search --onlyvisible --name "^Tavix\$" || fail "no window as $user"
  local win
  win=$(xdotool search --onlyvisible --name "^Tavix\$" | head -1)
  [ "$(xprop -id "$win" WM_CLASS | grep -o '"[^"]*"$')" = '"Tavix"' ] || fail "the window's class is $(xprop -id "$win" WM_CLASS)"
  xdotool windowactivate --sync "$win" key --clearmodifiers t
  wait_for 10 net_wm_state_has "$win" ABOVE || fail "t did not keep the window on top"
  xdotool windowactivate --sync "$win" key --clearmodifiers x
  wait_for 20 bash -c "! kill -0 $player" || fail "the player did not exit"
  [ -s "$home/config/tavix/tavix.ini" ] || fail "as $user, no settings in \$XDG_CONFIG_HOME/tavix: $(find "$E2E_TMP" -name tavix.ini)"
  [ -d "$home/data/tavix" ] || fail "as $user, no data folder in \$XDG_DATA_HOME/tavix"
  [ "$(cd "$prefix" && find . | sort)" = "$before" ] || fail "as $user, the player wrote into the prefix: $(diff <(echo "$before") <(cd "$prefix" && find . | sort))"
  rm -rf "$home"
}

if [ "$(id -u)" != 0 ]; then
  run_installed "$(id -un)"
  pass "the installed player keeps its settings and playlists in the XDG folders"
  echo "skip: not root, so the player is not checked as root and as another user"
  exit 0
fi
# root writes through a read-only prefix unless the player keeps away from it
chmod -R a-w "$prefix"
run_installed root
pass "as root, from a read-only prefix, the player keeps its files in the XDG folders"
run_installed nobody
pass "as an ordinary user, from a read-only prefix, the player keeps its files in the XDG folders"
# a prefix of the user's own (--prefix ~/.local) is writable, yet no portable program folder
chmod -R u+w "$prefix" && chown -R nobody "$prefix"
run_installed nobody
pass "as an ordinary user, from a prefix of their own, the player keeps its files in the XDG folders"
echo "all install checks passed"
