#!/usr/bin/env bash
# Kills the game (SIGKILL) at random moments of headless play by the bot on a real data folder,
# a third of them aimed inside a save (the moment its rollback journal appears), and after each
# kill checks that the store opens, passes SQLite's integrity check, and that no saved value went
# back (coins, top score and achievement keys only ever grow while nothing is bought).
# KILL_PLAYER picks who plays instead of the bot: CI's short run on the sanitizer build gives it to
# the tapper (--tap-every 0.45), whose runs end every few seconds and save each time, where the
# bot's runs last minutes and take many times longer to play there.
# usage: [KILL_PLAYER=...] scripts/kill-test.sh [KILLS] [PROGRAM] [GAME_SECONDS]
#        (GAME_SECONDS: game time each process plays)
set -euo pipefail
kills=${1:-200}
program=${2:-build/release/hoofbeat}
game=${3:-400}
read -r -a player <<<"${KILL_PLAYER:---bot}"
command -v sqlite3 >/dev/null || { echo "kill-test: needs sqlite3 (scripts/install-deps.sh)"; exit 1; }
[ -x "$program" ] || { echo "kill-test: no program at $program"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/hoofbeat-kill-$$-XXXX")
trap 'rm -rf "$work"' EXIT
data="$work/data"
# exec: the background job is the game itself, so the kill reaches it and not a shell around it.
play() { exec "$program" --headless --seconds "$game" "${player[@]}" --seed "$1" --data-dir "$data" >/dev/null 2>>"$work/log"; }

# How long one whole process takes here: the random kills fall inside it.
start=$(date +%s%N)
(play 0)
whole=$(( ($(date +%s%N) - start) / 1000000 ))
declare -A last
read_values() { sqlite3 "$data/settings.db" "SELECT key, value FROM settings WHERE key IN ('Coins','Score') OR key LIKE 'achv%'"; }
while IFS='|' read -r key value; do last[$key]=$value; done < <(read_values)

survived=0
inside=0
journal=$data/settings.db-journal
for i in $(seq 1 "$kills"); do
    play "$i" &
    pid=$!
    if (( i % 3 == 0 )); then
        # Inside a save: the journal exists from the save's first write until it is committed.
        # Watched without forking, to lose no time; the second save or later, by the kill's count.
        skip=$(( i / 3 % 4 ))
        while kill -0 "$pid" 2>/dev/null; do
            if [ -e "$journal" ]; then
                (( skip-- > 0 )) || break
                while [ -e "$journal" ]; do :; done
            fi
        done
    else
        delay=$(( 20 + RANDOM % (whole + 1) ))
        sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    fi
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [ -e "$journal" ] && inside=$((inside + 1))
    check=$(sqlite3 "$data/settings.db" "PRAGMA integrity_check" 2>&1 || true)
    if [ "$check" != "ok" ]; then echo "kill-test: kill $i left a damaged store: $check"; exit 1; fi
    if ls "$data"/settings.db.damaged-* >/dev/null 2>&1; then echo "kill-test: kill $i: a store was moved aside"; exit 1; fi
    while IFS='|' read -r key value; do
        if [ -n "${last[$key]:-}" ] && (( value < last[$key] )); then
            echo "kill-test: kill $i: $key went back from ${last[$key]} to $value"; exit 1
        fi
        last[$key]=$value
    done < <(read_values)
    for key in "${!last[@]}"; do
        sqlite3 "$data/settings.db" "SELECT 1 FROM settings WHERE key='$key'" | grep -q 1 ||
            { echo "kill-test: kill $i: $key was lost"; exit 1; }
    done
    survived=$((survived + 1))
done
# The store still opens in the game, as it was.
"$program" --headless --frames 1 --data-dir "$data" >/dev/null 2>>"$work/log" ||
    { echo "kill-test: the game cannot open the store after the kills"; tail -5 "$work/log"; exit 1; }
echo "kill-test: $survived kills survived (played by ${player[*]}), $inside of them inside a save (a process plays $game s of game time in ${whole} ms here); coins ${last[Coins]:-0}, top score ${last[Score]:-0}"
