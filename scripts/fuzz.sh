#!/usr/bin/env bash
# Runs each libFuzzer target of the fuzz build for SECONDS, from the seed corpus in the
# repository, the inputs that once failed (stress/regressions) and what earlier runs kept in the
# build's own corpus. A crash, a failed check, a leak, a hang or an allocation beyond 512 MB stops
# the target with its input kept under BUILD/crashes; copy it into stress/regressions/<target>/
# (the test build replays that folder) and mend the fault.
# A target named as TARGET:RUNS runs that many inputs from a fixed seed (SECONDS still bounds it),
# so that the same code is given the same inputs every time: CI's short runs do not pass or fail
# by chance.
# usage: scripts/fuzz.sh SECONDS [BUILD] [TARGET[:RUNS]...]
#        (targets: png wav ogg font store recording game)
set -uo pipefail
seconds=${1:?usage: scripts/fuzz.sh SECONDS [BUILD] [TARGET...]}
build=${2:-build/fuzz}
shift 2 2>/dev/null || shift $#
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(png wav ogg font store recording game)
here=$(cd "$(dirname "$0")/.." && pwd)
export HOOFBEAT_ASSETS=${HOOFBEAT_ASSETS:-$build/assets}
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen
export LSAN_OPTIONS=suppressions=$here/tests/lsan.supp
export ASAN_OPTIONS=intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1
# The store target syncs every save: a folder in memory keeps that from timing the disk.
[ -w /dev/shm ] && export TMPDIR=/dev/shm
mkdir -p "$build/crashes"
failed=0
for entry in "${targets[@]}"; do
    t=${entry%%:*}
    fixed=()
    [ "$entry" != "$t" ] && fixed=(-seed=1 -runs="${entry#*:}")
    program=$build/fuzz/fuzz_$t
    [ -x "$program" ] || { echo "fuzz: no $program (build the fuzz preset's fuzz_$t)"; failed=1; continue; }
    work=$build/corpus/$t
    mkdir -p "$work"
    inputs=("$work" "$here/stress/corpus/$t")
    [ -d "$here/stress/regressions/$t" ] && inputs+=("$here/stress/regressions/$t")
    log=$build/crashes/$t.log
    start=$(date +%s)
    "$program" "${fixed[@]}" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 -malloc_limit_mb=512 \
        -print_final_stats=1 -artifact_prefix="$build/crashes/$t-" "${inputs[@]}" >"$log" 2>&1
    status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    kept=$(find "$work" -type f | wc -l)
    if [ $status -ne 0 ]; then
        echo "fuzz: $t FAILED after ${runs:-?} inputs (the report is in $log):"
        grep -E "ERROR|SUMMARY|fuzz check failed|runtime error|Test unit written" "$log" | head -6
        failed=1
    else
        echo "fuzz: $t: ${runs:-?} inputs in $(( $(date +%s) - start )) s, no fault ($kept inputs kept in $work)"
    fi
done
exit $failed
