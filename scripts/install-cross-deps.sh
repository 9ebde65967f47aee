#!/usr/bin/env bash
# Installs the Debian packages the browser and arm64 builds and their tests need, when any is
# missing: emscripten and node (WebAssembly), chromium (the browser test), the arm64 cross
# compiler and qemu-user (arm64 tests), vorbis-tools (the page's music as OGG), tcl and dpkg-dev
# (making SQLite's amalgamation and unpacking source packages).
set -euo pipefail

packages=(
  emscripten chromium
  g++-aarch64-linux-gnu qemu-user
  vorbis-tools tcl dpkg-dev xz-utils
)

missing=()
# node and npm may come from elsewhere than Debian (nodejs from another archive carries its own
# npm and conflicts with Debian's): present commands are enough.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "install-cross-deps: installing ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "install-cross-deps: need root or sudo to install ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
