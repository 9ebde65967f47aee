#!/usr/bin/env bash
# Installs the Debian packages the browser and arm64 builds and their tests need, when any is
# missing: emscripten and node (WebAssembly), chromium (the browser test), the arm64 cross
# compiler and qemu-user (arm64 tests), vorbis-tools, netpbm, libjpeg-turbo-progs and optipng
# (the page's lighter copy of the assets: OGG, JPEG, recompressed PNG), brotli (the page's files
# precompressed), tcl and dpkg-dev (making SQLite's amalgamation and unpacking source packages),
# and nlohmann-json3-dev (headers
# only, the same for every processor: the cross builds read the machine's copy).
set -euo pipefail

packages=(
  emscripten chromium
  g++-aarch64-linux-gnu qemu-user
  vorbis-tools netpbm libjpeg-turbo-progs optipng brotli tcl dpkg-dev xz-utils
  nlohmann-json3-dev
)

missing=()
source "$(dirname "$0")/apt-lib.sh"
# node and npm may come from elsewhere than Debian (nodejs from another archive carries its own
# npm and conflicts with Debian's): present commands are enough.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
add_missing "${packages[@]}"
[[ ${#missing[@]} -eq 0 ]] && exit 0
apt_install install-cross-deps
