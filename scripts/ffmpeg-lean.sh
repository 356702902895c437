#!/usr/bin/env bash
# Builds the audio-only FFmpeg the player links statically: every audio decoder, every demuxer,
# parser and bitstream filter, the file/http/https protocols, libswresample; no video, filters,
# devices or hardware back-ends. Debian's shared FFmpeg drags about 130 libraries (video codecs,
# SVG, fonts, Kerberos...) into every start of the player; this one adds only zlib, bzip2 and GnuTLS.
# The source is Debian 12's own FFmpeg release, checked against its published SHA-256.
# Usage: scripts/ffmpeg-lean.sh PREFIX   (does nothing when PREFIX already holds this build)
set -euo pipefail
prefix=${1:?usage: ffmpeg-lean.sh PREFIX}
version=5.1.9
sha256=d9b593bb2ba93d4b50f74177e0cdcd41747e708596367deed0c30348a71dd176
tarball=ffmpeg_${version}.orig.tar.xz
urls=(
  "http://deb.debian.org/debian/pool/main/f/ffmpeg/$tarball"
  "http://security.debian.org/debian-security/pool/updates/main/f/ffmpeg/$tarball"
)
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9  # two configures at once build it once
stamp="$prefix/.tavix-stamp"
want="$version $(sha256sum "$0" | cut -c1-16)"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] && [ -f "$prefix/lib/libavcodec.a" ]; then
  exit 0
fi

work="$prefix.work"
rm -rf "$work" "$prefix"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

cache=${TAVIX_DOWNLOAD_CACHE:-$(dirname "$prefix")}
if ! echo "$sha256  $cache/$tarball" | sha256sum -c --status 2>/dev/null; then
  got=0
  for u in "${urls[@]}"; do
    if curl -fsSL --retry 2 --connect-timeout 20 -o "$work/$tarball" "$u" \
       && echo "$sha256  $work/$tarball" | sha256sum -c --status; then
      mkdir -p "$cache" && mv "$work/$tarball" "$cache/$tarball"
      got=1
      break
    fi
  done
  [ $got = 1 ] || { echo "ffmpeg-lean: could not fetch a verified $tarball" >&2; exit 1; }
fi

tar -xJf "$cache/$tarball" -C "$work"
src="$work/ffmpeg-$version"
# every audio decoder: the entries between "audio codecs" and "subtitles" in the codec table
decoders=$(sed -n '/^\/\* audio codecs \*\//,/^\/\* subtitles \*\//p' "$src/libavcodec/allcodecs.c" \
  | grep -o 'ff_[a-z0-9_]*_decoder' | sed 's/^ff_//; s/_decoder$//' | paste -sd, -)
cc="gcc"
command -v ccache >/dev/null && cc="ccache gcc"
(
  cd "$src"
  ./configure --prefix="$prefix" --cc="$cc" \
    --disable-everything --disable-programs --disable-doc --disable-debug \
    --disable-avdevice --disable-avfilter --disable-swscale --disable-postproc \
    --disable-autodetect --enable-zlib --enable-bzlib --enable-gnutls \
    --enable-static --disable-shared --enable-pic \
    --enable-decoder="$decoders" --enable-demuxers --enable-parsers --enable-bsfs \
    --enable-protocol=file,http,https,tcp,tls,httpproxy,crypto \
    --enable-swresample
  make -j"$(nproc)"
  make install
) >"$work/build.log" 2>&1 || { tail -30 "$work/build.log" >&2; echo "ffmpeg-lean: build failed" >&2; exit 1; }
rm -rf "$prefix/share"
echo "$want" >"$stamp"
