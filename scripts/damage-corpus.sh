#!/usr/bin/env bash
# Starts the game on a corpus of damaged data folders made here (cut at every page boundary, bit
# flips, other schemas, wrong column types, NULL, text and 64-bit extremes in the values, duplicate
# keys, an empty file, a folder or a symlink in the file's place, read-only files and folders, a
# leftover journal, a file held in an exclusive transaction by another process). Each start must
# succeed (a damaged file moved aside with a warning) or stop with a line and exit status 2, and
# never delete a file. Seeded: the same corpus every run.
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
    before=$(cd "$dir" && find . -type f ! -name '*-journal' | sort)
    status=0
    out=$(timeout 60 "$program" --headless --frames 2 --data-dir "$dir" 2>&1 >/dev/null) || status=$?
    out=$(grep -v ' info: ' <<<"$out" || true)
    [ -n "$holder" ] && { kill "$holder" $(pgrep -P "$holder" 2>/dev/null) 2>/dev/null || true; wait "$holder" 2>/dev/null || true; }
    chmod u+w "$dir"
    after=$(cd "$dir" && find . -type f | sort)
    bad=
    case $status in
        0) ;;
        2) grep -q '^hoofbeat: ' <<<"$out" || bad="exit 2 without a line saying why" ;;
        *) bad="exit status $status" ;;
    esac
    grep -qE 'Sanitizer|runtime error' <<<"$out" && bad="a sanitizer report"
    # Every file there before is still there, or moved aside (a rolled-back journal goes, as it
    # should once SQLite has put its pages back).
    missing=$(comm -23 <(echo "$before") <(echo "$after") | grep -v '^$' || true)
    if [ "$missing" = "./settings.db" ] && ls "$dir"/settings.db.damaged-* >/dev/null 2>&1; then missing=; fi
    [ -n "$missing" ] && [ -z "$bad" ] && bad="a file was deleted: $missing"
    if [ -n "$bad" ]; then
        echo "damage-corpus: $name: $bad"; echo "$out" | tail -3; failures=$((failures + 1))
    fi
done
echo "damage-corpus: $cases damaged data folders tried, $failures failed"
[ "$failures" = 0 ]
