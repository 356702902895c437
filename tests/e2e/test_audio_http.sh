#!/usr/bin/env bash
# Stream addresses from a local test server: a file over http and https, playlists followed only to
# http(s) entries, an ICY title, and a stalled server that fails the open within the time limit.
source "$(dirname "$0")/audio_env.sh"

sox -n -r 44100 -c 2 "$work/tone.wav" synth 4 sine 440 vol 0.5
ffmpeg -v quiet -i "$work/tone.wav" -b:a 128k "$work/tone.mp3"
python3 "$here/audio_http_server.py" "$work" "$work/port" &
cleanup_jobs+=($!)
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
url=http://127.0.0.1:$(cat "$work/port")
play() { "$tool" play "$@" --device 0 --seconds 1.5 --script "1:mark"; }

play "$url/tone.mp3" >"$work/file.txt" 2>&1
cat "$work/file.txt"
check "an address plays" grep -q "cmd=mark ok=1 pos=0\.[5-9]\|cmd=mark ok=1 pos=1\." "$work/file.txt"
check "a file at an address has its length" grep -q "opened length=4\.0" "$work/file.txt"

# https: the TLS library is opened with the first secure address
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/tls.pem" -out "$work/cert.pem" -days 1 \
  -subj /CN=127.0.0.1 >/dev/null 2>&1
cat "$work/cert.pem" >>"$work/tls.pem"
python3 "$here/audio_http_server.py" "$work" "$work/tlsport" "$work/tls.pem" &
cleanup_jobs+=($!)
for _ in $(seq 50); do [ -s "$work/tlsport" ] && break; sleep 0.1; done
play "https://127.0.0.1:$(cat "$work/tlsport")/tone.mp3" >"$work/https.txt" 2>&1
cat "$work/https.txt"
check "an https address plays" grep -q "opened length=4\.0" "$work/https.txt"

play "$url/list.pls" >"$work/pls.txt" 2>&1
check "a .pls playlist is followed to its http entry" grep -q "opened length=4\.0" "$work/pls.txt"

play "$url/list.m3u" >"$work/m3u.txt" 2>&1
cat "$work/m3u.txt"
check "an .m3u playlist skips its file:// entry for the http one" grep -q "^opened length=-1" "$work/m3u.txt"
check "the ICY stream title is shown" grep -q "meta=StreamTitle='Test Artist - Test Title';" "$work/m3u.txt"

play "$url/only_file.m3u" >"$work/only.txt" 2>&1
check "a playlist with only a file:// entry is refused" grep -q "open failed" "$work/only.txt"
play "file://$work/tone.mp3" >"$work/local.txt" 2>&1
check "a file:// address itself opens" grep -q "opened length=4\.0" "$work/local.txt"
play "ftp://127.0.0.1/tone.mp3" >"$work/ftp.txt" 2>&1
check "other protocols are refused" grep -q "open failed" "$work/ftp.txt"

start=$(date +%s.%N)
play "$url/stall" --timeout 1000 >"$work/stall.txt" 2>&1
took=$(python3 -c "print($(date +%s.%N) - $start)")
check "a stalled server fails the open" grep -q "open failed (error 40)" "$work/stall.txt"
check "within the time limit (${took}s)" python3 -c "import sys; sys.exit(0 if $took < 2.5 else 1)"
exit $((failures > 0))
