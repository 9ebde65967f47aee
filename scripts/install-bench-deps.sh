#!/usr/bin/env bash
# Installs what only `make bench` needs, when missing: the headless runtime of a general-purpose
# engine, which runs the small peer project in bench/peer/ that our live frame is weighed
# against. Not part of install-deps.sh, so that `make test` and CI install nothing more for it.
# Does nothing when everything is present; runs apt-get update once before installing. A failed
# install is reported and the bench goes on: its row then says "not measured".
set -uo pipefail

packages=(godot3-server)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

echo "install-bench-deps: installing ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "install-bench-deps: need root or sudo to install ${missing[*]}; the engine peer is not measured" >&2
    exit 0
  fi
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
lock=(-o DPkg::Lock::Timeout=300)
if ! { "${sudo[@]}" apt-get "${lock[@]}" update -q &&
       "${sudo[@]}" apt-get "${lock[@]}" install -y -q --no-install-recommends "${missing[@]}"; }; then
  echo "install-bench-deps: could not install ${missing[*]}; the engine peer is not measured" >&2
fi
exit 0
