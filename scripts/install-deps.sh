#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Zendrel needs.
# Idempotent: does nothing when all packages are already present.
set -euo pipefail

PACKAGES=(
  # toolchain and build
  build-essential cmake make pkg-config ccache git patch
  # JUCE 7.0.5 and the libraries its modules link against
  juce-modules-source
  libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
  libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev
  libgl-dev libcurl4-gnutls-dev libpng-dev libjpeg-dev
  # engine: sample-rate conversion of clip audio
  libsamplerate0-dev
  # tests and benchmarks (mido, sox and ffprobe read written files back as outside witnesses)
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libxtst6 jackd2 python3 python3-mido sox libsox-fmt-all ffmpeg
  # end-to-end runs of the program: keys and clicks, screenshots, window titles, desktop databases
  xdotool imagemagick x11-utils shared-mime-info desktop-file-utils
  openbox  # a real window manager, for the end-to-end runs that check placement and stacking
  zenity   # a desktop's own file chooser; the tests take it off the PATH unless they run it
  # real-time and memory sanitizer builds, fuzzing
  clang-22 libclang-rt-22-dev
  # runtime: default typeface, MP3 encoder
  fonts-dejavu-core lame
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=()
if [ "$(id -u)" -ne 0 ]; then SUDO=(sudo -E); fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
