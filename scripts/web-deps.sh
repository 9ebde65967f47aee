#!/usr/bin/env bash
# Builds the game's libraries for WebAssembly from Debian's own source packages, into a prefix
# laid out like the -dev packages (include/, lib/, lib/pkgconfig/, lib/cmake/), so the game's
# CMake finds them unchanged: SDL2 (with its browser video, audio and input), SDL2_mixer, Bullet,
# SQLite (the amalgamation made from the source package), stb, and GoogleTest from
# /usr/src/googletest; glm and CLI11 are Debian's headers, linked in.
# Sources come through `apt-get source` with a private sources list and state folder of its own
# (the same archive as the machine's lists, as deb-src), so the machine's apt configuration is
# never changed. Built once: a second run with the same script returns at once.
#   scripts/web-deps.sh [PREFIX]   (default ~/.cache/hoofbeat/web-prefix)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=web-env.sh
. "$here/web-env.sh"
prefix=${1:-$HOOFBEAT_WEB_PREFIX}
jobs=${JOBS:-$(nproc)}

recipe=$(cat "$0" "$here/web-env.sh" | sha256sum | cut -c1-16)
stamp="$prefix/.hoofbeat-deps"
if [[ -f "$stamp" && "$(cat "$stamp")" == "$recipe" ]]; then
  echo "$prefix"
  exit 0
fi

work="$hoofbeat_cache/web-deps-build"
rm -rf "$work" "$prefix"
mkdir -p "$work/apt/sources.list.d" "$work/apt/state/lists/partial" "$work/apt/cache/archives/partial" \
  "$work/src" "$prefix/include" "$prefix/lib/pkgconfig" "$prefix/share/cmake"
: >"$work/apt/state/status"
: >"$work/apt/sources.list"
# The machine's Debian archive, read from its own lists (never written), as source lists.
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [[ -f "$f" ]] && grep -q "debian" "$f" || continue
  sed -e 's/^Types:.*/Types: deb-src/' -e 's/^deb /deb-src /' "$f" >"$work/apt/sources.list.d/$(basename "$f")"
done
if [[ -f "$work/apt/sources.list.d/sources.list" ]]; then
  mv "$work/apt/sources.list.d/sources.list" "$work/apt/sources.list"
fi
apt_opts=(
  -o "Dir::Etc::SourceList=$work/apt/sources.list" -o "Dir::Etc::SourceParts=$work/apt/sources.list.d"
  -o "Dir::State=$work/apt/state" -o "Dir::State::status=$work/apt/state/status"
  -o "Dir::Cache=$work/apt/cache" -o "Debug::NoLocking=1" -q
)
log="$work/log"
step() { echo "web-deps: $*" >&2; }
run() { "$@" >>"$log" 2>&1 || { tail -n 60 "$log" >&2; echo "web-deps: failed: $*" >&2; exit 1; }; }

step "fetching the source packages"
run apt-get "${apt_opts[@]}" update
(cd "$work/src" && run apt-get "${apt_opts[@]}" source libsdl2 libsdl2-mixer bullet sqlite3)
src() { find "$work/src" -maxdepth 1 -type d -name "$1-[0-9]*" | head -n 1; }

flags="-O2 -ffp-contract=off"
cmake_web() {
  local name=$1 source=$2
  shift 2
  run emcmake cmake -S "$source" -B "$work/build/$name" -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=node;--no-experimental-fetch" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DBUILD_SHARED_LIBS=OFF "$@"
  run cmake --build "$work/build/$name" -j "$jobs"
  run cmake --install "$work/build/$name"
}

step "SDL2"
cmake_web sdl2 "$(src libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF

step "SDL2_mixer (WAV and OGG)"
# Its own copy of stb_vorbis would clash at link with the one the game uses: it is built with
# every public name prefixed.
mixer=$(src libsdl2-mixer)
grep -o 'stb_vorbis_[A-Za-z0-9_]*' "$mixer/src/codecs/stb_vorbis/stb_vorbis.h" | sort -u |
  awk '{ print "#define " $1 " mixer_" $1 }' >"$work/mixer_stb_names.h"
flags="-O2 -ffp-contract=off -include $work/mixer_stb_names.h" cmake_web mixer "$mixer" \
  -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_CMD=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON
# Its build writes a pkg-config file only for the shared library.
cat >"$prefix/lib/pkgconfig/SDL2_mixer.pc" <<PC
prefix=$prefix
Name: SDL2_mixer
Description: mixer library for Simple DirectMedia Layer
Version: $(basename "$mixer" | sed -e "s/^libsdl2-mixer-//" -e "s/+.*//")
Requires: sdl2
Libs: -L\${prefix}/lib -lSDL2_mixer
Cflags: -I\${prefix}/include/SDL2
PC

step "Bullet"
cmake_web bullet "$(src bullet)" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_EXTRAS=OFF \
  -DBUILD_UNIT_TESTS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF \
  -DINSTALL_LIBS=ON -DUSE_DOUBLE_PRECISION=OFF -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF

step "SQLite"
sqlite=$(src sqlite3)
mkdir -p "$work/build/sqlite"
(cd "$work/build/sqlite" && run "$sqlite/configure" --disable-tcl --disable-readline && run make sqlite3.c sqlite3.h)
run emcc $flags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
  -c "$work/build/sqlite/sqlite3.c" -o "$work/build/sqlite/sqlite3.o"
run emar rcs "$prefix/lib/libsqlite3.a" "$work/build/sqlite/sqlite3.o"
cp "$work/build/sqlite/sqlite3.h" "$sqlite/src/sqlite3ext.h" "$prefix/include/" 2>/dev/null ||
  cp "$work/build/sqlite/sqlite3.h" "$prefix/include/"
version=$(cat "$sqlite/VERSION")
cat >"$prefix/lib/pkgconfig/sqlite3.pc" <<PC
prefix=$prefix
Name: SQLite
Description: SQL database engine
Version: $version
Libs: -L\${prefix}/lib -lsqlite3
Cflags: -I\${prefix}/include
PC

step "GoogleTest"
cmake_web googletest /usr/src/googletest -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=ON -DINSTALL_GTEST=ON

step "stb, glm, CLI11"
# Debian's stb is headers plus a library of their implementations; the same for WebAssembly.
ln -sfn /usr/include/stb "$prefix/include/stb"
cat >"$work/build/stb.c" <<'C'
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#undef STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>
C
run emcc $flags -I"$prefix/include" -c "$work/build/stb.c" -o "$work/build/stb.o"
run emar rcs "$prefix/lib/libstb.a" "$work/build/stb.o"
cat >"$prefix/lib/pkgconfig/stb.pc" <<PC
prefix=$prefix
Name: stb
Description: single-file image, font and sound libraries
Version: 0.0
Libs: -L\${prefix}/lib -lstb
Cflags: -I\${prefix}/include -I\${prefix}/include/stb
PC
for d in glm CLI; do ln -sfn "/usr/include/$d" "$prefix/include/$d"; done
cp -r /usr/share/cmake/glm /usr/share/cmake/CLI11 "$prefix/share/cmake/"

echo "$recipe" >"$stamp"
rm -rf "$work"
step "done: $prefix"
echo "$prefix"
