#!/usr/bin/env bash
# Unpacks Debian's arm64 packages that the game builds against (the -dev packages and every
# library they pull in) into a sysroot for the cross build and for qemu-aarch64 -L.
# The arm64 architecture is never added to the machine (that would make apt upgrade amd64
# packages to match): apt resolves and downloads through a private sources list and state folder
# of its own, and dpkg -x unpacks each package. Built once; a second run with the same package
# list returns at once.
#   scripts/arm64-sysroot.sh [SYSROOT]   (default ~/.cache/hoofbeat/arm64-sysroot)
set -euo pipefail

cache=${XDG_CACHE_HOME:-$HOME/.cache}/hoofbeat
sysroot=${1:-$cache/arm64-sysroot}
packages=(
  libc6-dev libstdc++-12-dev
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libbullet-dev libsqlite3-dev
  libglm-dev libstb-dev libcli11-dev libgtest-dev libgmock-dev
)
stamp="$sysroot/.hoofbeat-packages"
want="${packages[*]}"
if [[ -f "$stamp" && "$(cat "$stamp")" == "$want" ]]; then
  echo "$sysroot"
  exit 0
fi

work="$cache/arm64-apt"
mkdir -p "$work/sources.list.d" "$work/state/lists/partial" "$work/cache/archives/partial" "$work/debs"
: >"$work/state/status"
: >"$work/sources.list"
# The same Debian archive the machine uses, read from its own lists (never written).
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [[ -f "$f" ]] && grep -q "debian" "$f" || continue
  cp "$f" "$work/sources.list.d/$(basename "$f")"
done
if [[ -f "$work/sources.list.d/sources.list" ]]; then
  mv "$work/sources.list.d/sources.list" "$work/sources.list"
fi
apt_opts=(
  -o "Dir::Etc::SourceList=$work/sources.list" -o "Dir::Etc::SourceParts=$work/sources.list.d"
  -o "Dir::State=$work/state" -o "Dir::State::status=$work/state/status"
  -o "Dir::Cache=$work/cache" -o "APT::Architecture=arm64" -o "APT::Architectures::=arm64"
  -o "Debug::NoLocking=1" -o "APT::Get::AllowUnauthenticated=false" -q
)
echo "arm64-sysroot: reading the archive's arm64 lists" >&2
apt-get "${apt_opts[@]}" update >"$work/update.log" 2>&1 || { cat "$work/update.log" >&2; exit 1; }

# Everything the list needs, as apt would install it on an empty arm64 system.
mapfile -t closure < <(apt-get "${apt_opts[@]}" install -s --no-install-recommends "${packages[@]}" |
  awk '/^Inst /{ v=$3; gsub(/[()]/, "", v); print $2 "=" v }')
[[ ${#closure[@]} -gt 0 ]] || { echo "arm64-sysroot: apt resolved no packages" >&2; exit 1; }
echo "arm64-sysroot: downloading ${#closure[@]} packages" >&2
(cd "$work/debs" && apt-get "${apt_opts[@]}" download "${closure[@]}" >"$work/download.log" 2>&1) ||
  { cat "$work/download.log" >&2; exit 1; }

tmp="$sysroot.partial"
rm -rf "$tmp"
mkdir -p "$tmp"
for p in "${closure[@]}"; do
  name=${p%%=*}
  name=${name%%:*}
  deb=$(ls "$work/debs/${name}"_*.deb 2>/dev/null | head -n 1)
  [[ -n "$deb" ]] || { echo "arm64-sysroot: $name was not downloaded" >&2; exit 1; }
  dpkg -x "$deb" "$tmp"
done
# Absolute links (libfoo.so -> /lib/...) would point into the machine's own folders.
find "$tmp" -type l -lname '/*' -print0 | while IFS= read -r -d '' link; do
  target=$(readlink "$link")
  ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$tmp$target")" "$link"
done
rm -rf "$sysroot"
mv "$tmp" "$sysroot"
echo "$want" >"$stamp"
echo "$sysroot"
