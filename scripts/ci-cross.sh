#!/usr/bin/env bash
# CI's cross steps, after `make test`: the arm64 and browser builds of the program and of a few
# test programs (the core, the store, the track, a run with the known-good runs, the physics
# step, the command line), those tests under qemu-aarch64 and under node, the page in headless
# Chromium, `make cross-check` (the same assets and runs as the native build), and the README's
# sizes checked against the builds. Their libraries and sysroot are built once into
# ~/.cache/hoofbeat, on the first run of a machine. `make test-arm64` and `make test-web` build
# and run every test program instead.
#   scripts/ci-cross.sh
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
programs="core_tests track_tests run_tests physics_tests command_line_tests"
step() { echo "ci-cross: $* ($(date +%T))"; }
# Only the tests of the programs built here, by their label (each test carries its program's).
cross_ctest() { ctest --test-dir "$1" --output-on-failure -j "$jobs" -L "^(${programs// /|})\$"; }

step "arm64: build"
make arm64 JOBS="$jobs" ARM64_TARGETS="hoofbeat $programs"
step "arm64: tests under qemu-aarch64"
cross_ctest build/arm64
step "web: build"
make web JOBS="$jobs" WEB_TARGETS="hoofbeat hoofbeat_node $programs"
step "web: tests under node"
cross_ctest build/web
step "web: the page in headless Chromium"
web/test/run.sh build/web
step "cross-check"
make cross-check JOBS="$jobs"
step "the README's download sizes against the browser build"
scripts/readme-figures.pl build/web
step "done"
