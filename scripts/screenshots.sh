#!/bin/sh
# Writes a PNG of each state of the game at 1280x720, 2340x1080 and 844x390 (a phone held
# sideways) into build/screenshots/ (make screenshots). Each pose is set a few frames in and the
# picture taken a little later.
set -e
bin=${HOOFBEAT:-build/release/hoofbeat}
out=${1:-build/screenshots}
mkdir -p "$out"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
poses="intro run-duneday run-dunenight run-waterday run-dark power-dark power-ghost power-crown power-fire
crash wave end store pause video leaderboard achievements unsaved"
for size in 1280x720 2340x1080 844x390; do
  for pose in $poses; do
    frames=90
    case $pose in
      run-*|unsaved) frames=420 ;;  # the track has come in
      power-*) frames=260 ;;        # the power's look is still on
      crash|wave) frames=30 ;;       # the banner at its height
      video) frames=40 ;;
    esac
    "$bin" --screenshot "$out/$pose-$size.png" --pose "$pose" --frames $frames --size $size \
      --signed-in --data-dir "$data/$pose-$size" 2>/dev/null
    echo "$out/$pose-$size.png"
  done
done
