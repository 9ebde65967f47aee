#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the server's tests, from Debian's package: `start DIR` makes
# one in a fresh temporary folder (initdb, then pg_ctl on a local socket there, no TCP port) and
# writes its connection settings to DIR/conninfo; `stop DIR` stops it and deletes it. PostgreSQL
# refuses to run as root, so as root (CI) the cluster runs as the unprivileged user nobody.
# Without the server package it writes the reason to DIR/skipped, and the tests skip saying so.
set -euo pipefail
cmd=${1:?start or stop}
dir=${2:?a folder for the settings of the cluster}

as_owner() {
  if [[ $(id -u) -eq 0 ]]; then runuser -u nobody -- "$@"; else "$@"; fi
}

stop() {
  if [[ -f $dir/cluster ]]; then
    local cluster
    cluster=$(cat "$dir/cluster")
    if [[ -f $cluster/data/postmaster.pid ]]; then
      as_owner "$bin/pg_ctl" -D "$cluster/data" -m immediate -w -t 30 stop >/dev/null 2>&1 || true
    fi
    [[ $cluster == /tmp/hoofbeat-test-postgres.* ]] && rm -rf "$cluster"
  fi
  rm -rf "$dir"
}

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
case $cmd in
  start)
    stop
    mkdir -p "$dir"
    if [[ -z $bin || ! -x $bin/initdb || ! -x $bin/pg_ctl ]]; then
      echo "PostgreSQL's server is not installed (scripts/install-deps.sh installs the package postgresql)" >"$dir/skipped"
      cat "$dir/skipped"
      exit 0
    fi
    if [[ $(id -u) -eq 0 ]] && ! id nobody >/dev/null 2>&1; then
      echo "running as root with no user nobody to run PostgreSQL as" >"$dir/skipped"
      cat "$dir/skipped"
      exit 0
    fi
    cluster=$(mktemp -d /tmp/hoofbeat-test-postgres.XXXXXX)
    chmod 755 "$cluster"
    echo "$cluster" >"$dir/cluster"
    [[ $(id -u) -eq 0 ]] && chown nobody "$cluster"
    if ! as_owner "$bin/initdb" -D "$cluster/data" -U hoofbeat --auth=trust -E UTF8 --locale=C.UTF-8 --no-sync \
        >"$cluster/initdb.log" 2>&1; then
      cat "$cluster/initdb.log"
      exit 1
    fi
    # Tests only: nothing here needs to outlive a power cut (PG_FSYNC=on for the benchmark, and
    # PG_CPUS pins the cluster to those cores).
    pin=()
    [[ -n ${PG_CPUS:-} ]] && pin=(taskset -c "$PG_CPUS")
    if ! as_owner "${pin[@]}" "$bin/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w -t 60 \
        -o "-k $cluster -c listen_addresses='' -c fsync=${PG_FSYNC:-off} -c max_connections=400 -c shared_buffers=32MB" \
        start >/dev/null; then
      cat "$cluster/server.log"
      exit 1
    fi
    echo "host=$cluster user=hoofbeat" >"$dir/conninfo"
    echo "PostgreSQL for the tests: host=$cluster"
    ;;
  stop)
    stop
    ;;
  *)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
