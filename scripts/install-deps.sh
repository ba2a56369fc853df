#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need.
# Idempotent: asks dpkg first and only runs apt-get when something is missing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache clang clang-format libclang-rt-14-dev
  pkg-config
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # a press profile whose input curves bend, for the image read benchmark
  libgs-common
  # host layer: window, GL, audio, codecs
  libsdl2-dev libgl1-mesa-dev libglu1-mesa-dev libosmesa6-dev
  libpng-dev libjpeg62-turbo-dev libtiff-dev libgif-dev liblcms2-dev
  # the digests that tell a folder put back by what its files hold
  libssl-dev
  # resource generator
  libfreetype-dev fonts-dejavu-core
  # end-to-end tests
  xvfb xauth xdotool x11-utils imagemagick
  # window managers the window tests run the program under
  openbox icewm jwm awesome metacity twm
  # a FAT disk through FUSE, a real file system that reports no size
  fuse3 fusefat dosfstools
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
