#!/usr/bin/env bash
# The browser build (make web): the libraries built once from Debian's sources
# (scripts/web-deps.sh), then the game with Debian's emscripten into build/web/: index.html,
# page.js, page.css, hoofbeat.js, hoofbeat.wasm and hoofbeat.data (the assets). The test
# programs and hoofbeat_node.js run under node.
#   scripts/web-build.sh [ctest]   (ctest: also run the tests under node)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=web-env.sh
. scripts/web-env.sh
jobs=${JOBS:-$(nproc)}
prefix=$(scripts/web-deps.sh "$HOOFBEAT_WEB_PREFIX" | tail -n 1)
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
export PKG_CONFIG_PATH=""
if [[ ! -f build/web/CMakeCache.txt ]]; then
  emcmake cmake -S . -B build/web -DCMAKE_BUILD_TYPE=Release -DHOOFBEAT_TESTS=ON \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=node;--no-experimental-fetch" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
fi
# WEB_TARGETS: only these targets (CI builds the program and a few test programs).
# shellcheck disable=SC2086
cmake --build build/web -j "$jobs" ${WEB_TARGETS:+--target $WEB_TARGETS}
if [[ "${1:-}" == ctest ]]; then
  ctest --test-dir build/web --output-on-failure -j "$jobs"
fi
