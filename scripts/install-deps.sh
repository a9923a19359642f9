#!/bin/sh
# Installs every Debian 12 package Kelbox needs to build, test and run.
set -eu
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  build-essential cmake ninja-build ccache pkg-config python3 \
  qt6-base-dev qt6-translations-l10n libgl-dev libqt6sql6-sqlite libqt6sql6-psql postgresql \
  zlib1g-dev libdeflate-dev libsqlite3-dev libxlsxwriter-dev liborcus-dev libzip-dev libicu-dev \
  libuemf-dev libixion-dev libgif-dev libboost-dev \
  python3-pil python3-openpyxl python3-olefile libemf2svg-dev libwmf-bin \
  libreoffice-writer-nogui libreoffice-draw-nogui libreoffice-calc-nogui \
  fonts-urw-base35 \
  libgtest-dev libgmock-dev libbenchmark-dev \
  fonts-wqy-microhei fonts-wqy-zenhei fonts-dejavu-core fontconfig \
  poppler-utils zbar-tools zxing-cpp-tools clang clang-format \
  xvfb xauth openbox x11-utils >/dev/null
