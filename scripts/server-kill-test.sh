#!/usr/bin/env bash
# The server's kill test: KILLS times, start hoofbeat-server on one SQLite file, put it under load
# (accounts made, runs submitted and verified, boards read), and SIGKILL it at a random moment.
# The load client writes down every account and run the server answered for; at the end a last
# server starts on the same file, finishes the runs left queued, and must still know every one
# of them (an account still signs in, a run answered accepted is accepted, one answered queued
# has its verdict), and the file must pass SQLite's integrity check.
# usage: scripts/server-kill-test.sh KILLS BUILD   (BUILD holds hoofbeat, hoofbeat-server and
#        hoofbeat-server-load, e.g. build/dev)
set -euo pipefail
kills=${1:?usage: scripts/server-kill-test.sh KILLS BUILD}
build=${2:?usage: scripts/server-kill-test.sh KILLS BUILD}
build=$(cd "$build" && pwd)
export HOOFBEAT_ASSETS=${HOOFBEAT_ASSETS:-$build/assets}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:intercept_tls_get_addr=0}
work=$(mktemp -d)
server_pid=
cleanup() {
  [[ -n $server_pid ]] && kill -9 "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A minute of the bot's play, signed in, as a window's recording with keyboard presses.
"$build/hoofbeat" --headless --seconds 60 --bot --signed-in --seed 3 --record "$work/bot.rec" >/dev/null 2>&1
sed -e 's/^mode headless$/mode window/' -e 's/ inject:[^ ]* / key:32 /' "$work/bot.rec" >"$work/run.rec"

start_server() {
  rm -f "$work/port"
  "$build/hoofbeat-server" --db "$work/server.db" --listen 127.0.0.1:0 --port-file "$work/port" --workers 2 \
    --time-slack 100000000 --rate-per-address 0 --rate-per-player 0 --accounts-per-minute 0 --quiet \
    2>>"$work/server.log" &
  server_pid=$!
  for _ in $(seq 600); do
    [[ -f $work/port ]] && return 0
    kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.log"; echo "the server stopped at start"; exit 1; }
    sleep 0.05
  done
  echo "the server did not start"; exit 1
}

for i in $(seq "$kills"); do
  start_server
  port=$(cat "$work/port")
  "$build/hoofbeat-server-load" --port "$port" --connections 6 --submitters 3 --recording "$work/run.rec" \
    --seconds 3 --journal "$work/journal" >/dev/null 2>&1 &
  load=$!
  # Somewhere between a tenth of a second and two seconds into the load.
  sleep "0.$((RANDOM % 9 + 1))$((RANDOM % 10))"
  (( RANDOM % 2 )) && sleep 1
  kill -9 "$server_pid"
  wait "$server_pid" 2>/dev/null || true
  server_pid=
  wait "$load" || true
done

start_server
port=$(cat "$work/port")
entries=$(wc -l <"$work/journal")
if ! "$build/hoofbeat-server-load" --port "$port" --check-journal "$work/journal"; then
  echo "server kill test: the server lost what it had answered for"; exit 1
fi
kill "$server_pid"; wait "$server_pid" || true; server_pid=
check=$(sqlite3 "$work/server.db" 'PRAGMA integrity_check')
[[ $check == ok ]] || { echo "server kill test: the database is damaged: $check"; exit 1; }
echo "server kill test: $kills kills under load, $entries answers checked, nothing lost"
