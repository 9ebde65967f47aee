#!/usr/bin/env bash
# Installs the Debian packages the build, the game and its tests need, when any is missing.
# Does nothing when everything is present; runs apt-get update once before installing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang-format
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev
  libbullet-dev libsqlite3-dev libglm-dev libstb-dev libcli11-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core libimgui-dev
  sqlite3
  # hoofbeat-server: HTTP on Boost.Beast, JSON, SHA-256, gzip, PostgreSQL's client library, and
  # PostgreSQL's server for the throwaway cluster its tests run against
  libboost-dev nlohmann-json3-dev libssl-dev zlib1g-dev libpq-dev postgresql
  # the game's link to that server: cpp-httplib's client (with TLS)
  libcpp-httplib-dev
  # the fuzz targets: clang with its libFuzzer and sanitizer runtimes
  clang-14 libclang-rt-14-dev
  libegl1 libegl-mesa0 libgl1-mesa-dri
  # make bench: a virtual display for the window's first frame and frames a second
  xvfb
  # the install and package tests: launcher entry, software-centre entry, the .deb and its check
  desktop-file-utils appstream dpkg-dev lintian
)

missing=()
source "$(dirname "$0")/apt-lib.sh"
add_missing "${packages[@]}"
[[ ${#missing[@]} -eq 0 ]] && exit 0
apt_install install-deps
