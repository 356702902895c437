# Sourced by scripts/test.sh: a private session for the tests, never the user's own.
# Starts a runtime folder, HOME and XDG folders, Xvfb with openbox, a D-Bus session bus,
# a PulseAudio server with a null sink and a JACK dummy server; stops them all on exit.
TAVIX_ENV_ROOT=$(mktemp -d /tmp/tavix-env.XXXXXX)
export TAVIX_ENV_ROOT
export HOME=$TAVIX_ENV_ROOT/home
export XDG_RUNTIME_DIR=$TAVIX_ENV_ROOT/run
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
TAVIX_ENV_PIDS=()

tavix_env_stop() {
  local p
  for p in "${TAVIX_ENV_PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  # a JACK server killed outright keeps its slot in the shared registry; a few leaked slots and no
  # new server starts on this machine, so each gets up to two seconds to leave by itself
  local _
  for _ in $(seq 20); do
    for p in "${TAVIX_ENV_PIDS[@]}"; do kill -0 "$p" 2>/dev/null && break; p=; done
    [ -z "$p" ] && break
    sleep 0.1
  done
  for p in "${TAVIX_ENV_PIDS[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  rm -rf "$TAVIX_ENV_ROOT"
}
trap tavix_env_stop EXIT

# X server on a free display number, with a window manager
exec 7<> <(:)
Xvfb -displayfd 7 -screen 0 1280x800x24 -nolisten tcp >"$TAVIX_ENV_ROOT/xvfb.log" 2>&1 &
TAVIX_ENV_PIDS+=($!)
read -r -t 10 dnum <&7 || { echo "test-env: Xvfb did not start" >&2; cat "$TAVIX_ENV_ROOT/xvfb.log" >&2; }
exec 7<&-
export DISPLAY=":${dnum:-99}"

eval "$(dbus-launch --sh-syntax)"
TAVIX_ENV_PIDS+=("$DBUS_SESSION_BUS_PID")

openbox >"$TAVIX_ENV_ROOT/openbox.log" 2>&1 &
TAVIX_ENV_PIDS+=($!)

# PulseAudio with a null sink whose monitor the tests record
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --log-target=stderr \
  --load="module-native-protocol-unix" \
  --load="module-null-sink sink_name=tavix_null sink_properties=device.description=TavixNull" \
  --load="module-always-sink" >"$TAVIX_ENV_ROOT/pulse.log" 2>&1 &
TAVIX_ENV_PIDS+=($!)
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-sink tavix_null >/dev/null 2>&1 || echo "test-env: PulseAudio did not start" >&2

# JACK dummy server (the ASIO role)
export JACK_NO_AUDIO_RESERVATION=1
# JACK keeps its servers in a registry of eight slots in /dev/shm, and a server that was killed
# outright (a session stopped by force) keeps its slot for ever once no later server takes its name.
# With no JACK server running on the machine, every slot is stale: the registry starts afresh.
if ! pgrep -x jackd >/dev/null && ! pgrep -x jackdbus >/dev/null; then
  rm -f /dev/shm/jack-shm-registry "/dev/shm/jack-$(id -u)-"* /dev/shm/jack_sem."$(id -u)"_tavix-test-* \
    /dev/shm/jack_tavix-test-* 2>/dev/null
fi
# A server name of its own, so that test sessions running side by side never share a JACK server.
export JACK_DEFAULT_SERVER=tavix-test-$$
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 >"$TAVIX_ENV_ROOT/jack.log" 2>&1 &
TAVIX_ENV_PIDS+=($!)
tavix_jack_pid=$!
until jack_lsp >/dev/null 2>&1; do
  if ! kill -0 "$tavix_jack_pid" 2>/dev/null; then
    echo "test-env: the JACK server did not start:" >&2
    cat "$TAVIX_ENV_ROOT/jack.log" >&2
    break
  fi
  sleep 0.1
done

export TAVIX_TEST_SINK=tavix_null
