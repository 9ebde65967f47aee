#!/usr/bin/env bash
# Installs what only `make bench` needs, when missing: the headless runtime of a general-purpose
# engine, which runs the small peer project in bench/peer/ that our live frame is weighed
# against. Not part of install-deps.sh, so that `make test` and CI install nothing more for it.
# Does nothing when everything is present; runs apt-get update once before installing. A failed
# install is reported and the bench goes on: its row then says "not measured".
set -uo pipefail

packages=(godot3-server)

missing=()
source "$(dirname "$0")/apt-lib.sh"
add_missing "${packages[@]}"
[[ ${#missing[@]} -eq 0 ]] && exit 0
apt_install install-bench-deps || echo "install-bench-deps: could not install ${missing[*]}; the engine peer is not measured" >&2
exit 0
