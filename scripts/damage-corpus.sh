#!/usr/bin/env bash
# Starts the game on a corpus of damaged data folders made here (cut at every page boundary, bit
# flips, other schemas, wrong column types, NULL, text and 64-bit extremes in the values, duplicate
# keys, an empty file, a folder or a symlink in the file's place, read-only files and folders, a
# leftover journal, a file held in an exclusive transaction by another process; FIFOs, devices,
# folders and links of every kind in place of the store, its journal or the lock; a store in
# write-ahead-log mode, another database's log or garbage -wal and -shm files beside it). Each start
# must end within a minute and succeed (a damaged file moved aside whole, with its journal and
# logs, with a warning) or stop with a line and exit status 2, and never delete a file nor make one
# where a link points. Seeded: the same corpus every run.
# usage: scripts/damage-corpus.sh [PROGRAM]
set -euo pipefail
program=${1:-build/release/hoofbeat}
command -v sqlite3 >/dev/null || { echo "damage-corpus: needs sqlite3 (scripts/install-deps.sh)"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/hoofbeat-damage-$$-XXXX")
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
RANDOM=20

# A store of ours with a few pages of values, as the game leaves it.
good="$work/good.db"
"$program" --headless --seconds 60 --tap-every 0.45 --data-dir "$work/seed" >/dev/null 2>&1
cp "$work/seed/settings.db" "$good"
sqlite3 "$good" "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 400)
                 INSERT OR REPLACE INTO settings SELECT 'filler' || i, i FROM n"
size=$(stat -c %s "$good")
pages=$((size / 4096))

cases=0
new_case() { cases=$((cases + 1)); dir="$work/case-$cases"; mkdir -p "$dir"; echo "$1" >"$work/name-$cases"; }
schema() { new_case "$1"; sqlite3 "$dir/settings.db" "$2"; }

for p in $(seq 0 "$pages"); do new_case "cut at page $p"; head -c $((p * 4096)) "$good" >"$dir/settings.db"; done
for p in 1 100 1000 4095; do new_case "cut at byte $p"; head -c "$p" "$good" >"$dir/settings.db"; done
for n in $(seq 1 60); do
    new_case "bit flip $n"
    cp "$good" "$dir/settings.db"
    at=$(( (RANDOM * 32768 + RANDOM) % size ))
    (( n % 4 == 0 )) && at=$(( RANDOM % 100 ))   # a quarter in the header
    byte=$(od -An -tu1 -j "$at" -N1 "$dir/settings.db" | tr -d ' ')
    printf "$(printf '\\%03o' $(( byte ^ (1 << (RANDOM % 8)) )))" |
        dd of="$dir/settings.db" bs=1 seek="$at" conv=notrunc status=none
done
new_case "random bytes"; head -c 8192 "$good" | tr '\000-\377' '\277-\377\000-\276' >"$dir/settings.db"
new_case "text"; printf 'coins = 100\n' >"$dir/settings.db"
new_case "an empty file"; : >"$dir/settings.db"
schema "another schema" "CREATE TABLE photos (id INTEGER, path TEXT); INSERT INTO photos VALUES (1, 'a')"
schema "text values" "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value TEXT); INSERT INTO settings VALUES ('Coins', 'many')"
schema "NULL values" "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER); INSERT INTO settings VALUES ('Coins', NULL)"
schema "64-bit extremes" "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);
    INSERT INTO settings VALUES ('Coins', 9223372036854775807), ('Score', -9223372036854775808)"
schema "a real value column" "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value REAL); INSERT INTO settings VALUES ('Coins', 1e300)"
schema "duplicate keys" "CREATE TABLE settings (key TEXT, value INTEGER); INSERT INTO settings VALUES ('Coins', 1), ('Coins', 2)"
schema "keys that ignore case" "CREATE TABLE settings (key TEXT PRIMARY KEY COLLATE NOCASE, value INTEGER); INSERT INTO settings VALUES ('Coins', 3)"
schema "a strict blob column" "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value BLOB) STRICT"
new_case "a folder in the file's place"; mkdir "$dir/settings.db"; echo keep >"$dir/settings.db/inside"
new_case "a symlink to a store"; cp "$good" "$dir/real.db"; ln -s real.db "$dir/settings.db"
new_case "a dangling symlink"; ln -s nowhere.db "$dir/settings.db"
new_case "a read-only file"; cp "$good" "$dir/settings.db"; chmod 0444 "$dir/settings.db"
new_case "a read-only folder"; cp "$good" "$dir/settings.db"; chmod 0555 "$dir"
new_case "a leftover journal"
cp "$good" "$dir/settings.db"
# The feeding shell outlives the kill by its sleep: it holds none of the caller's output.
{ echo "PRAGMA journal_mode=DELETE; PRAGMA cache_size=1; BEGIN; UPDATE settings SET value = value + 1000;"; sleep 10; } \
    </dev/null 2>/dev/null | sqlite3 "$dir/settings.db" >/dev/null 2>&1 &
writer=$!
for _ in $(seq 1 50); do [ -e "$dir/settings.db-journal" ] && break; sleep 0.1; done
kill -9 "$writer" $(pgrep -P "$writer" 2>/dev/null) 2>/dev/null || true
wait "$writer" 2>/dev/null || true
# Things that are not files where the store, its journal or the lock should be.
new_case "a FIFO as the store"; mkfifo "$dir/settings.db"
new_case "a FIFO as the journal"; cp "$good" "$dir/settings.db"; mkfifo "$dir/settings.db-journal"
new_case "a FIFO as the lock"; cp "$good" "$dir/settings.db"; mkfifo "$dir/hoofbeat.lock"
new_case "a device as the store"; mknod "$dir/settings.db" c 1 3 2>/dev/null || ln -s /dev/null "$dir/settings.db"
new_case "a link to a device as the store"; ln -s /dev/null "$dir/settings.db"
new_case "a link to a device as the journal"; cp "$good" "$dir/settings.db"; ln -s /dev/null "$dir/settings.db-journal"
new_case "a link to a device as the lock"; ln -s /dev/zero "$dir/hoofbeat.lock"
new_case "a folder as the journal"; cp "$good" "$dir/settings.db"; mkdir "$dir/settings.db-journal"
new_case "a folder as the lock"; cp "$good" "$dir/settings.db"; mkdir "$dir/hoofbeat.lock"
new_case "a looping link as the store"; ln -s settings.db "$dir/settings.db"
new_case "a looping link as the lock"; ln -s hoofbeat.lock "$dir/hoofbeat.lock"
new_case "a link as the journal"; cp "$good" "$dir/settings.db"; cp "$good" "$dir/elsewhere"; ln -s elsewhere "$dir/settings.db-journal"
new_case "a dangling link as the lock"; ln -s "$work/outside-$cases" "$dir/hoofbeat.lock"
# Write-ahead logs, which the game never writes: moved aside with the store, never merged.
new_case "a store in write-ahead-log mode"; cp "$good" "$dir/settings.db"; sqlite3 "$dir/settings.db" "PRAGMA journal_mode=WAL" >/dev/null
new_case "another database's log beside a store in that mode"
cp "$good" "$dir/settings.db"; sqlite3 "$dir/settings.db" "PRAGMA journal_mode=WAL" >/dev/null
sqlite3 "$work/other-$cases.db" "PRAGMA journal_mode=WAL" "CREATE TABLE settings (key TEXT PRIMARY KEY, value INTEGER)" \
    "INSERT INTO settings VALUES ('Coins', 22)" ".shell cp '$work/other-$cases.db-wal' '$dir/settings.db-wal'" >/dev/null
new_case "a garbage log beside the store"; cp "$good" "$dir/settings.db"; head -c 5000 "$good" | tr '\000-\377' '\277-\377\000-\276' >"$dir/settings.db-wal"
new_case "a garbage log index beside the store"; cp "$good" "$dir/settings.db"; head -c 5000 "$good" | tr '\000-\377' '\277-\377\000-\276' >"$dir/settings.db-shm"
new_case "a log without a store"; head -c 5000 "$good" >"$dir/settings.db-wal"
new_case "a FIFO as the log"; cp "$good" "$dir/settings.db"; mkfifo "$dir/settings.db-wal"
held_case=$((cases + 1))
new_case "a file held in an exclusive transaction"; cp "$good" "$dir/settings.db"

failures=0
for i in $(seq 1 "$cases"); do
    dir="$work/case-$i"
    name=$(cat "$work/name-$i")
    holder=
    if [ "$i" = "$held_case" ]; then
        { echo "BEGIN EXCLUSIVE; SELECT count(*) FROM settings;"; sleep 10; } </dev/null 2>/dev/null |
            sqlite3 "$dir/settings.db" >/dev/null 2>&1 &
        holder=$!
        sleep 0.5
    fi
    # Every name but folders (FIFOs, devices, links too), less a regular journal (rolled back).
    before=$(cd "$dir" && find . -mindepth 1 ! -type d ! \( -type f -name '*-journal' \) | sort)
    status=0
    out=$(timeout 60 "$program" --headless --frames 2 --data-dir "$dir" 2>&1 >/dev/null) || status=$?
    out=$(grep -v ' info: ' <<<"$out" || true)
    [ -n "$holder" ] && { kill "$holder" $(pgrep -P "$holder" 2>/dev/null) 2>/dev/null || true; wait "$holder" 2>/dev/null || true; }
    chmod u+w "$dir"
    after=$(cd "$dir" && find . -mindepth 1 ! -type d | sort)
    bad=
    case $status in
        0) ;;
        2) grep -q '^hoofbeat: ' <<<"$out" || bad="exit 2 without a line saying why" ;;
        *) bad="exit status $status" ;;
    esac
    grep -qE 'Sanitizer|runtime error' <<<"$out" && bad="a sanitizer report"
    # Every file there before is still there, or moved aside (a rolled-back journal goes, as it
    # should once SQLite has put its pages back).
    # settings.db-wal moved aside is settings.db.damaged-<time>-wal, and so on.
    missing=
    for gone in $(comm -23 <(echo "$before") <(echo "$after") | grep -v '^$' || true); do
        suffix=${gone#./settings.db}
        if [ "$suffix" != "$gone" ] && compgen -G "$dir/settings.db.damaged-*$suffix" >/dev/null; then continue; fi
        missing="$missing $gone"
    done
    [ -n "$missing" ] && [ -z "$bad" ] && bad="a file was deleted:$missing"
    compgen -G "$work/outside-*" >/dev/null && [ -z "$bad" ] && bad="a file was made where a link points"
    if [ -n "$bad" ]; then
        echo "damage-corpus: $name: $bad"; echo "$out" | tail -3; failures=$((failures + 1))
    fi
done
echo "damage-corpus: $cases damaged data folders tried, $failures failed"
[ "$failures" = 0 ]
