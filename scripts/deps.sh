#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and running Tavix need.
# Idempotent and quiet: does nothing when everything is already there.
set -euo pipefail

PKGS=(
  # build
  cmake ninja-build g++ pkg-config ccache nasm curl xz-utils libgnutls28-dev zlib1g-dev libbz2-dev
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev libegl-dev libxkbcommon-dev
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev
  libopenmpt-dev libfluidsynth-dev
  libpulse-dev libjack-jackd2-dev libasound2-dev
  liblilv-dev ladspa-sdk
  lv2-dev
  libxcb1-dev libxcb-keysyms1-dev libxcb-xinput-dev libxcb-shape0-dev libx11-xcb-dev libicu-dev
  libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # fuzz targets: clang with libFuzzer; the format check
  clang libclang-rt-14-dev clang-format
  # run
  timgm6mb-soundfont fonts-dejavu-core fonts-wqy-microhei
  libqt6svg6 qt6-qpa-plugins
  # tests: servers, display, fixtures
  xvfb xauth openbox xcompmgr x11-utils xdotool imagemagick
  trash-cli
  pulseaudio pulseaudio-utils jackd2 alsa-utils libasound2-plugins dbus dbus-x11
  ffmpeg sox flac vorbis-tools oggz-tools openssl python3 python3-mutagen eyed3 id3v2 psmisc procps util-linux strace
  libtag1-dev
  # the display's resource database (xrdb) of the window-size script
  x11-xserver-utils
  # third-party effect plug-ins the effect tests link into the player's plugins/ folder
  mda-lv2 swh-lv2
  # video pictures (opened with the first video)
  libmpv-dev
  # the projectM visualisation plug-in and its presets
  libprojectm-dev projectm-data libegl-mesa0 libgl1-mesa-dri
  # the fake login manager of the power-off tests
  python3-dbus python3-gi
  # desktop integration: a tray, media controls, MIME defaults, desktop entry and metainfo checks
  trayer playerctl xdg-utils desktop-file-utils appstream python3-xlib libglib2.0-bin shared-mime-info
  # a desktop background for the glass tests
  hsetroot
)

# one query for every package (a query each took seconds, and CI runs this twice)
declare -A installed
while read -r name state; do
  [ "$state" = "install ok installed" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${PKGS[@]}" 2>/dev/null || true)
missing=()
for p in "${PKGS[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
echo "deps: installing ${#missing[@]} packages" >&2
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
