# Sourced by the install scripts: which of a list of Debian packages are missing, and installing
# them (with sudo when not root; apt-get update first; waiting up to five minutes for another
# apt-get, as two tests may find a tool missing at once).
#   missing=(); add_missing PACKAGE...; [[ ${#missing[@]} -eq 0 ]] || apt_install NAME

# Appends to the array `missing` each package that is not installed.
add_missing() {
  local p status
  for p in "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
  done
}

# Installs the packages in `missing`; NAME starts its lines. Fails, saying why, without root or
# sudo, or when apt-get fails.
apt_install() {
  local name=$1 sudo=()
  echo "$name: installing ${missing[*]}"
  if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "$name: need root or sudo to install ${missing[*]}" >&2; return 1; }
    sudo=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  local lock=(-o DPkg::Lock::Timeout=300)
  "${sudo[@]}" apt-get "${lock[@]}" update -q &&
    "${sudo[@]}" apt-get "${lock[@]}" install -y -q --no-install-recommends "${missing[@]}"
}
