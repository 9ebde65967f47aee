#!/usr/bin/env bash
# The server's benchmark rows (make bench runs it after the game's): on loopback, with the
# server and its load client pinned to separate cores (taskset),
#   - runs verified a second on one core (one replay worker, everything of the server pinned to
#     that core), for runs of one and of ten minutes: the bot's play, recorded and sent as a
#     window's recording, submitted in a burst and timed until the last verdict;
#   - board reads a second and their p50 and p99 latency with 256 connections, the server on 4
#     cores, on SQLite and on PostgreSQL (its own throwaway cluster, fsync on, on the same cores);
#   - submissions a second under that load (16 of the 256 connections submit one-minute runs).
# usage: scripts/server-bench.sh [BUILD]   (BUILD: build/release)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build/release}" && pwd)
export HOOFBEAT_ASSETS=${HOOFBEAT_ASSETS:-$build/assets}
seconds=${SERVER_BENCH_SECONDS:-10}
work=$(mktemp -d)
server_pid=
cleanup() {
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  "$here/scripts/test-postgres.sh" stop "$work/pg" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

cores=$(nproc)
if (( cores >= 9 )); then one=8 server=0-3 load=4-7
elif (( cores >= 2 )); then one=0 server=0-$(( cores / 2 - 1 )) load=$(( cores / 2 ))-$(( cores - 1 ))
else one=0 server=0 load=0
fi

record() {  # SECONDS FILE: the bot's play as a window's recording with keyboard presses
  "$build/hoofbeat" --headless --seconds "$1" --bot --signed-in --seed 3 --record "$work/raw.rec" >/dev/null 2>&1
  sed -e 's/^mode headless$/mode window/' -e 's/ inject:[^ ]* / key:32 /' "$work/raw.rec" >"$2"
}
record 60 "$work/1min.rec"
record 600 "$work/10min.rec"

start_server() {  # CPUS STORE-ARGS...
  local cpus=$1; shift
  rm -f "$work/port"
  taskset -c "$cpus" "$build/hoofbeat-server" "$@" --listen 127.0.0.1:0 --port-file "$work/port" --quiet \
    --time-slack 100000000 --rate-per-address 0 --rate-per-player 0 --accounts-per-minute 0 \
    2>>"$work/server.log" &
  server_pid=$!
  for _ in $(seq 600); do [[ -f $work/port ]] && { port=$(cat "$work/port"); return 0; }; sleep 0.05; done
  cat "$work/server.log"; echo "the server did not start" >&2; exit 1
}
stop_server() { kill "$server_pid"; wait "$server_pid" 2>/dev/null || true; server_pid=; }
load() { taskset -c "$load" "$build/hoofbeat-server-load" --port "$port" "$@"; }
field() { sed -n "s/.*\"$1\":\([^,}]*\).*/\1/p"; }

# Runs verified a second on one core: N runs submitted at once, timed to the last verdict.
verified() {  # RECORDING COUNT
  rm -f "$work/verify.db"*
  start_server "$one" --db "$work/verify.db" --workers 1
  local t0 t1 sent
  t0=$(date +%s.%N)
  sent=$(load --connections 4 --submitters 4 --recording "$1" --count "$2" --seconds 600 | field submissions)
  load --wait-idle --seconds 600
  t1=$(date +%s.%N)
  stop_server
  awk -v n="$sent" -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", n / (b - a) }'
}
v1=$(verified "$work/1min.rec" 400)
v10=$(verified "$work/10min.rec" 100)

boards() {  # STORE-ARGS...: reads alone, then reads with submissions
  start_server "$server" "$@" --workers 4 --io-threads 4 --handler-threads 16
  load --connections 64 --submitters 64 --recording "$work/1min.rec" --count 500 --seconds 120 >/dev/null
  load --wait-idle --seconds 600
  load --connections 256 --seconds 2 >/dev/null  # warm
  reads=$(load --connections 256 --seconds "$seconds")
  mixed=$(load --connections 256 --submitters 16 --recording "$work/1min.rec" --seconds "$seconds")
  stop_server
}
boards --db "$work/boards.db"
sqlite_reads=$reads sqlite_mixed=$mixed
pg_reads= pg_mixed=
if PG_FSYNC=on PG_CPUS=$server "$here/scripts/test-postgres.sh" start "$work/pg" >/dev/null && [[ -f $work/pg/conninfo ]]; then
  boards --postgres "$(cat "$work/pg/conninfo") dbname=postgres"
  pg_reads=$reads pg_mixed=$mixed
fi

row() { printf "%-70s %16s %14s\n" "$1" "$2" "$3"; }
echo
row "hoofbeat-server (loopback; server on cores $server, load on $load)" "figure" "aim"
row "runs verified a second on one core, one-minute runs" "$v1" ""
row "runs verified a second on one core, ten-minute runs" "$v10" ">= 15"
for store in sqlite pg; do
  r=${store}_reads m=${store}_mixed
  [[ -z ${!r} ]] && { row "board reads ($store)" "not measured" ""; continue; }
  name=$([[ $store == pg ]] && echo PostgreSQL || echo SQLite)
  row "board reads a second, 256 connections, 4 cores, $name" "$(echo "${!r}" | field reads_per_second)" ">= 20000"
  row "board read p50 / p99 ms, $name" "$(echo "${!r}" | field read_p50_ms) / $(echo "${!r}" | field read_p99_ms)" "p99 <= 20"
  row "  with 16 of them submitting: reads a second, $name" "$(echo "${!m}" | field reads_per_second)" ""
  row "  read p99 ms / submissions a second / submission p99 ms, $name" \
    "$(echo "${!m}" | field read_p99_ms) / $(echo "${!m}" | field submissions_per_second) / $(echo "${!m}" | field submit_p99_ms)" ""
done
