#!/usr/bin/env bash
# The known-good runs of tests/run/golden_runs.txt, played by the program itself: `check`
# compares each row's headless JSON line (less the wall-clock keys) with the one the file holds,
# `write` puts the lines the program prints now into the file. Write it only when a change means
# to alter play, and say why in that commit.
#   scripts/golden-runs.sh check|write PROGRAM [ASSETS]
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-}
program=${2:-}
[[ ( "$mode" == check || "$mode" == write ) && -x "$program" ]] ||
  { echo "usage: scripts/golden-runs.sh check|write PROGRAM [ASSETS]" >&2; exit 2; }
export HOOFBEAT_ASSETS=${3:-$(dirname "$program")/assets}
file=tests/run/golden_runs.txt

# The line of one row: seed, driver (bot, none or tap-every=S), seconds.
line() {
  local args=(--headless --seed "$1" --seconds "$3")
  case "$2" in
    bot) args+=(--bot) ;;
    none) ;;
    tap-every=*) args+=(--tap-every "${2#tap-every=}") ;;
    *) echo "golden-runs: unknown driver '$2' in $file" >&2; exit 2 ;;
  esac
  "$program" "${args[@]}" 2>/dev/null | tail -n 1 | sed -E 's/"[a-z_]*wall[a-z_]*":[^,}]*,?//g'
}

out=$(mktemp)
trap 'rm -f "$out"' EXIT
failed=0
rows=0
while IFS= read -r row || [[ -n "$row" ]]; do
  if [[ -z "$row" || "$row" == \#* ]]; then
    echo "$row" >>"$out"
    continue
  fi
  read -r seed driver seconds expected <<<"$row"
  actual=$(line "$seed" "$driver" "$seconds")
  [[ -n "$actual" ]] || { echo "golden-runs: no line from seed $seed, $driver, $seconds s" >&2; exit 1; }
  rows=$((rows + 1))
  echo "$seed $driver $seconds $actual" >>"$out"
  if [[ "$mode" == check && "$actual" != "$expected" ]]; then
    failed=$((failed + 1))
    echo "golden-runs: seed $seed, $driver, $seconds s differs" >&2
    echo "  kept: $expected" >&2
    echo "  now:  $actual" >&2
  fi
done <"$file"

if [[ "$mode" == write ]]; then
  cp "$out" "$file"
  echo "golden-runs: wrote $rows rows into $file"
  exit 0
fi
echo "golden-runs: $((rows - failed)) of $rows runs as kept"
[[ $failed -eq 0 ]]
