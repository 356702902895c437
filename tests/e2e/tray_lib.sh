# A tray host (trayer, an XEmbed tray) and the player's icon in it.
TRAYER_PID=
start_trayer() {
  command -v trayer >/dev/null || fail "trayer is not installed"
  trayer --edge bottom --align right --widthtype request --height 24 --SetDockType true \
    --transparent false --expand false >"$E2E_TMP/trayer.log" 2>&1 &
  TRAYER_PID=$!; E2E_PIDS+=($TRAYER_PID)
  wait_for 5 bash -c "xwininfo -root -tree | grep -q '\"panel\": (\"panel\" \"trayer\")'" || fail "trayer did not start"
}
stop_trayer() { kill "$TRAYER_PID" 2>/dev/null; wait "$TRAYER_PID" 2>/dev/null; }

# tray_icon: "X Y W H" of the player's window docked in trayer's panel (root coordinates); nothing
# when the tray holds no icon of ours
tray_icon() {
  xwininfo -root -tree | python3 -c '
import re, sys
lines = sys.stdin.read().splitlines()
panel = next((i for i, l in enumerate(lines) if "\"panel\": (\"panel\" \"trayer\")" in l), None)
if panel is None:
    sys.exit(1)
depth = len(lines[panel]) - len(lines[panel].lstrip())
for l in lines[panel + 1:]:
    if l.strip() and not l.strip().endswith(":") and len(l) - len(l.lstrip()) <= depth:
        break
    m = re.search(r"\"Tavix\": \(\"tavix\" \"Tavix\"\)\s+(\d+)x(\d+)\S*\s+\+(-?\d+)\+(-?\d+)", l)
    if m:
        w, h, x, y = m.groups()
        print(x, y, w, h)
        sys.exit(0)
sys.exit(1)'
}
