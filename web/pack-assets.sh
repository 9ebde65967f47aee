#!/usr/bin/env bash
# The page's copy of the generated assets, in two downloads: FIRST_DIR holds what the first frame
# needs (the menu, the dunes by day and the water, every sound), LATER_DIR what the page fetches
# after it (the night and dark pictures and the music), which the game reads when it arrives.
# The same pictures and sounds in lighter files, each at no visible cost:
# - sounds and music as OGG Vorbis (quality 4) instead of WAV (the game loads either);
# - opaque pictures as JPEG at quality 92 with full-resolution colour (at least 39 dB of PSNR
#   on the noisiest ground, more on the rest), which the game loads as it does PNG;
# - the other pictures recompressed by optipng, which changes no pixel.
# (The font stays whole: cutting it to the Latin-1 letters the game draws would save 285 KB of
# the compressed download, but Debian's subsetter, fonttools, brings in scipy and sympy.)
# FIRST_DIR/later-files.txt names the files that come later, for the program's start-up check.
#   web/pack-assets.sh ASSETS_DIR FIRST_DIR LATER_DIR
set -euo pipefail
in=$1
first=$2
later=$3
rm -rf "$first" "$later"
mkdir -p "$(dirname "$first")" "$later/music"
cp -r "$in" "$first"

# A fixed stream serial keeps each packed file the same from build to build.
for wav in "$first"/music/*.wav "$first"/sounds/*.wav; do
  oggenc --quiet --quality 4 --serial 1 --output "${wav%.wav}.ogg" "$wav"
  rm "$wav"
done

for png in $(cd "$first" && find . -name '*.png' | sort); do
  file="$first/$png"
  # Colour type 2 (RGB, no alpha): byte 25 of the file's header.
  if [[ "$(od -An -tu1 -j25 -N1 "$file" | tr -d ' ')" == 2 ]]; then
    pngtopnm "$file" | cjpeg -quality 92 -sample 1x1 -optimize >"${file%.png}.jpg"
    rm "$file"
  fi
done
find "$first" -name '*.png' -print0 | xargs -0 -r -n 8 optipng -quiet -o2

# Named as the game's list of files names them.
: >"$first/later-files.txt"
for name in dunebackgroundnight dunegroundnight darkbackground darkground; do
  mv "$first/$name.jpg" "$later/"
  echo "$name.png" >>"$first/later-files.txt"
done
for name in opening_day opening_night loop; do
  mv "$first/music/$name.ogg" "$later/music/"
  echo "music/$name.wav" >>"$first/later-files.txt"
done
rmdir "$first/music"
