# Shared by the whole-program benchmarks, sourced after `build` is set: a private sound and display
# session (scripts/test-env.sh), a scratch folder `work` with the player copied to work/player, and
# the measurements they share.
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/test-env.sh"
work=$(mktemp -d /tmp/tavix-bench.XXXXXX)
mkdir -p "$work/player"
cp "$build/bin/tavix" "$work/player/"

now_ns() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }

# store_bench_settings KEY=VALUE...: the copied player's settings file, as the player writes it
store_bench_settings() {
  { printf '[main]\r\n'; printf '%s\r\n' "$@"; } | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } \
    >"$work/player/tavix.ini"
}

# cpu_playing FILE LABEL: the player's CPU over 10 s of playing FILE with its window shown, after 3 s
# to settle, in percent of one core
cpu_playing() {
  "$work/player/tavix" "$1" >/dev/null 2>&1 &
  local pid=$!
  sleep 3
  ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
  local a b t0 t1 hz
  a=$(ticks); t0=$(now_ns); sleep 10; b=$(ticks); t1=$(now_ns)
  hz=$(getconf CLK_TCK)
  echo "tavix  CPU playing $2:   $(python3 -c "print('%.2f' % (($b - $a) / $hz / (($t1 - $t0) / 1e9) * 100))") % of one core"
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
}
