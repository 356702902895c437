#!/usr/bin/env bash
# Builds the audio-only FFmpeg the player links statically: the demuxers and audio decoders of the
# formats the player lists (its audio files, the sound of its video files, network streams and HLS),
# every parser and bitstream filter, the file/http/https protocols, libswresample; no video, filters,
# devices or hardware back-ends. Each demuxer left out is one probe fewer that every file's opening
# runs and one build step fewer. Debian's shared FFmpeg drags about 130 libraries (video codecs,
# SVG, fonts, Kerberos...) into every start of the player; this one adds only zlib, bzip2 and GnuTLS.
# The source is Debian 12's own FFmpeg release, checked against its published SHA-256.
# Usage: scripts/ffmpeg-lean.sh PREFIX   (does nothing when PREFIX already holds this build)
# Says each stage on stderr, as it runs inside CMake's configure for minutes.
set -euo pipefail
prefix=${1:?usage: ffmpeg-lean.sh PREFIX}
version=5.1.9
sha256=d9b593bb2ba93d4b50f74177e0cdcd41747e708596367deed0c30348a71dd176
tarball=ffmpeg_${version}.orig.tar.xz
urls=(
  "http://deb.debian.org/debian/pool/main/f/ffmpeg/$tarball"
  "http://security.debian.org/debian-security/pool/updates/main/f/ffmpeg/$tarball"
)
# The containers: audio files (src/engine/audio/formats.cpp), the sound of the video files
# (src/engine/form/video_form.cpp), Icecast and HLS streams.
demuxers=(
  mp3 ogg flac wav aiff au w64 mov aac loas asf ape wv tta mpc mpc8 tak ac3 eac3 dts dtshd truehd mlp
  dsf iff matroska avi flv live_flv rm mpegts mpegps mpegvideo h264 m4v hls
)
# What those containers carry. PCM and ADPCM of every kind: WAV, AIFF, AU, AVI and FLV hold any of them.
decoders=(
  mp1 mp1float mp2 mp2float mp3 mp3float vorbis opus flac alac aac aac_fixed aac_latm als
  wmav1 wmav2 wmapro wmalossless wmavoice ape wavpack tta mpc7 mpc8 tak
  ac3 ac3_fixed eac3 dca truehd mlp dsd_lsbf dsd_msbf dsd_lsbf_planar dsd_msbf_planar dst
  gsm gsm_ms g723_1 g729 truespeech mace3 mace6 qdm2 qdmc amrnb amrwb qcelp evrc nellymoser
  cook sipr ra_144 ra_288 atrac3 atrac3p
)
recipe=(
  --disable-everything --disable-programs --disable-doc --disable-debug
  --disable-avdevice --disable-avfilter --disable-swscale --disable-postproc
  --disable-autodetect --enable-zlib --enable-bzlib --enable-gnutls
  --enable-static --disable-shared --enable-pic
  --enable-demuxer="$(IFS=,; echo "${demuxers[*]}")"
  --enable-decoder="$(IFS=,; echo "${decoders[*]}"),pcm_*,adpcm_*"
  --enable-parsers --enable-bsfs
  --enable-protocol=file,http,https,tcp,tls,httpproxy,crypto
  --enable-swresample
  # each function in its own section, so the player's link can place those a start and playing run
  # beside its own (cmake/code-order.ld)
  --extra-cflags=-ffunction-sections
)
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9  # two configures at once build it once
stamp="$prefix/.tavix-stamp"
# The stamp names the recipe, so that only a changed build rebuilds. A build whose stamp named the
# whole script, before it said its stages, has the same recipe.
want="$version $(printf '%s\n' "${recipe[@]}" | sha256sum | cut -c1-16)"
earlier="$version 56c338e4023d640e"
if [ -f "$stamp" ] && [ -f "$prefix/lib/libavcodec.a" ]; then
  case "$(cat "$stamp")" in "$want" | "$earlier") exit 0 ;; esac
fi

work="$prefix.work"
log="$work/build.log"
rm -rf "$work" "$prefix"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
started=$SECONDS
say() { printf 'ffmpeg-lean [%d:%02d] %s\n' $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60)) "$*" >&2; }
say "building the audio-only FFmpeg $version that Tavix links, once, into $prefix" \
    "(several minutes; log: $log)"

cache=${TAVIX_DOWNLOAD_CACHE:-$(dirname "$prefix")}
if ! echo "$sha256  $cache/$tarball" | sha256sum -c --status 2>/dev/null; then
  got=0
  for u in "${urls[@]}"; do
    say "fetching $u (10 MB)"
    if curl -fsSL --retry 2 --connect-timeout 20 -o "$work/$tarball" "$u" \
       && echo "$sha256  $work/$tarball" | sha256sum -c --status; then
      mkdir -p "$cache" && mv "$work/$tarball" "$cache/$tarball"
      got=1
      break
    fi
  done
  [ $got = 1 ] || { echo "ffmpeg-lean: could not fetch a verified $tarball" >&2; exit 1; }
fi

say "unpacking $cache/$tarball"
tar -xJf "$cache/$tarball" -C "$work"
src="$work/ffmpeg-$version"
cc="gcc"
command -v ccache >/dev/null && cc="ccache gcc"
failed() { tail -30 "$log" >&2; echo "ffmpeg-lean: the $1 failed" >&2; exit 1; }
cd "$src"
say "configuring"
./configure --prefix="$prefix" --cc="$cc" "${recipe[@]}" >>"$log" 2>&1 \
  || failed configure
say "compiling with $(nproc) jobs (the longest stage)"
make -j"$(nproc)" >>"$log" 2>&1 || failed build
say "installing"
make install >>"$log" 2>&1 || failed installation
rm -rf "$prefix/share"
echo "$want" >"$stamp"
say "done"
