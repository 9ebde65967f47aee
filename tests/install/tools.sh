# Sourced by the install tests: makes sure the Debian tools a test needs are there, installing the
# project's dependencies when one is missing (they are listed in scripts/install-deps.sh), so a
# test never passes by skipping its checks.
need_tools() {
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "$tool is missing: running scripts/install-deps.sh"
      "$source_dir/scripts/install-deps.sh" || exit 1
      break
    fi
  done
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is still missing after install-deps"; exit 1; }
  done
}

fail() { echo "FAIL: $*"; exit 1; }
