#!/bin/bash
# The command-line tools refuse a file or folder name that looks like an option: they print their
# usage, fail, and make nothing in the working folder (once, "options-snapshot --help" made a
# "--help" folder of PNG files).
set -uo pipefail
: "${TAVIX_BIN:?TAVIX_BIN must name the folder of the built programs}"
work=$(mktemp -d /tmp/tavix-tool-args.XXXXXX)
trap 'rm -rf "$work"' EXIT
# the association tool works in XDG folders of its own
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data
mkdir -p "$work/run" "$work/cwd" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
export XDG_RUNTIME_DIR=$work/run
chmod 700 "$XDG_RUNTIME_DIR"
cd "$work/cwd" || exit 1

status=0
while IFS='|' read -r tool args; do
  [ -n "$tool" ] || continue
  read -ra argv <<<"$args"
  "$TAVIX_BIN/$tool" "${argv[@]}" >"$work/out" 2>"$work/err" </dev/null
  rc=$?
  made=$(ls -A)
  if [ $rc -eq 0 ] || ! grep -q '^usage:' "$work/err" || [ -n "$made" ]; then
    echo "FAIL: $tool $args: exit $rc, made [${made}], said: $(head -c 300 "$work/err")"
    status=1
  fi
  rm -rf -- ./* ./.[!.]* 2>/dev/null
done <<'CASES'
options-snapshot|--help
options-snapshot|-o
paint-snapshot|--fixture default --help
tagprobe|read id3v2 --help
tagprobe|write id3v2 --artist
tavix-assoc|--help tavix Wav(wav)
tavix-assoc|associate --help Wav(wav)
tavix-audio|decode --help -o out.wav
tavix-audio|decode in.wav -o --help
tavix-audio|tone 440 100 -o --help
listtool|load --help
listtool|cue -x
CASES
[ $status = 0 ] && echo "ok: every tool refused each option-like name with its usage"
exit $status
