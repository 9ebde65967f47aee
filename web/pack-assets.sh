#!/usr/bin/env bash
# The page's copy of the generated assets: the same files, with the music as OGG Vorbis instead
# of WAV (the game loads either), since every byte of it is downloaded before the first frame.
#   web/pack-assets.sh ASSETS_DIR OUT_DIR
set -euo pipefail
in=$1
out=$2
rm -rf "$out"
mkdir -p "$(dirname "$out")"
cp -r "$in" "$out"
for wav in "$out"/music/*.wav; do
  # A fixed stream serial keeps the packed file the same from build to build.
  oggenc --quiet --quality 4 --serial 1 --output "${wav%.wav}.ogg" "$wav"
  rm "$wav"
done
