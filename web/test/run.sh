#!/usr/bin/env bash
# The page's test: installs puppeteer-core (pinned by package-lock.json) once into the user's
# cache, outside the build tree, then drives Debian's chromium headless over build/web, served by
# scripts/serve-web.py and then by hoofbeat-server --web.
#   web/test/run.sh [BUILD_WEB_DIR]   (default build/web; screenshots go to DIR/test-shots)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
site=$(cd "${1:-$here/../../build/web}" && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/hoofbeat/page-test
lock=$(sha256sum "$here/package-lock.json" | cut -c1-16)
if [[ ! -f "$cache/.lock-$lock" ]]; then
  rm -rf "$cache"
  mkdir -p "$cache"
  cp "$here/package.json" "$here/package-lock.json" "$cache/"
  (cd "$cache" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  touch "$cache/.lock-$lock"
fi
# The desktop's part is served by the game-services server of the dev build (make test builds it).
export HOOFBEAT_SERVER=${HOOFBEAT_SERVER:-$here/../../build/dev/hoofbeat-server}
[[ -x "$HOOFBEAT_SERVER" ]] || { echo "page test: $HOOFBEAT_SERVER is missing (cmake --build build/dev --target hoofbeat-server, or HOOFBEAT_SERVER=PROGRAM)" >&2; exit 1; }
command -v chromium >/dev/null || { echo "page test: chromium is missing (scripts/install-cross-deps.sh)" >&2; exit 1; }
HOOFBEAT_PAGE_TEST_MODULES="$cache/node_modules" exec node "$here/page-test.mjs" "$site"
