# Sourced by the WebAssembly build's scripts: what Debian's emscripten (3.1.6) needs around it.
#   . scripts/web-env.sh
# - emcc's own JavaScript tools load acorn and friends from Debian's node modules;
# - its library cache under /usr/share is read-only, so a writable copy lives in the user's
#   cache (made once, reused by every build and by CI);
# - node 20 refuses emcmake's default emulator flag, so the build names its own emulator, and
#   programs built by this emscripten need node's built-in fetch turned off.
hoofbeat_cache=${XDG_CACHE_HOME:-$HOME/.cache}/hoofbeat
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export EM_CACHE=$hoofbeat_cache/emcache
if [[ ! -f "$EM_CACHE/.hoofbeat-copied" ]]; then
  mkdir -p "$hoofbeat_cache"
  rm -rf "$EM_CACHE.partial"
  cp -a /usr/share/emscripten/cache "$EM_CACHE.partial"
  rm -f "$EM_CACHE.partial/cache.lock"
  rm -rf "$EM_CACHE"
  mv "$EM_CACHE.partial" "$EM_CACHE"
  touch "$EM_CACHE/.hoofbeat-copied"
fi
HOOFBEAT_WEB_PREFIX=${HOOFBEAT_WEB_PREFIX:-$hoofbeat_cache/web-prefix}
HOOFBEAT_NODE="node --no-experimental-fetch"
export HOOFBEAT_WEB_PREFIX HOOFBEAT_NODE
