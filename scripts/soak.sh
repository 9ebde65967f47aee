#!/usr/bin/env bash
# The soak: hours of autoplay and many restarts in one process of the sanitizer build (ASan,
# UBSan and LSan), the game's invariants checked after every frame, memory sampled after every
# restart and every minute of play. Fails on any sanitizer report, a broken invariant, or live
# heap that grows: the last stretch of each phase may hold at most a fifth (and 2 MB) more than
# an early stretch.
# usage: scripts/soak.sh [HOURS] [RESTARTS] [PROGRAM] [SAMPLES.csv]
set -euo pipefail
hours=${1:-1}
restarts=${2:-1000}
program=${3:-build/soak/hoofbeat_soak}
samples=${4:-build/soak/soak-samples.csv}
[ -x "$program" ] || { echo "soak: no program at $program (make soak builds it)"; exit 1; }
here=$(cd "$(dirname "$0")/.." && pwd)
export HOOFBEAT_ASSETS=${HOOFBEAT_ASSETS:-$(dirname "$program")/assets}
export ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0:halt_on_error=1
export LSAN_OPTIONS=suppressions=$here/tests/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
start=$(date +%s)
"$program" --hours "$hours" --restarts "$restarts" --samples "$samples"
echo "soak: $(( $(date +%s) - start )) s of wall time; no sanitizer report"
# Live heap over each phase, from the samples: an early stretch against the last one.
awk -F, '
    NR == 1 { next }
    { phase[NR] = $1; heap[NR] = $6; rss[NR] = $4; if ($5 > peak) peak = $5; n = NR }
    END {
        bad = 0
        for (p = 0; p < 2; ++p) {
            name = p == 0 ? "restarts" : "play"
            count = 0
            for (i = 2; i <= n; ++i) if (phase[i] == name) idx[++count] = i
            if (count < 20) continue
            early = 0; late = 0; k = int(count / 10); if (k < 5) k = 5
            for (j = k; j < 2 * k; ++j) early += heap[idx[j]]
            for (j = count - k + 1; j <= count; ++j) late += heap[idx[j]]
            early /= k; late /= k
            printf "soak: %s: %d samples, live heap %.0f KB early, %.0f KB at the end (%+.1f%%); rss %d KB at the end\n",
                name, count, early / 1024, late / 1024, 100 * (late - early) / early, rss[idx[count]]
            if (late > early * 1.2 + 2 * 1024 * 1024) { print "soak: live heap grows over the " name; bad = 1 }
        }
        printf "soak: peak rss %d KB\n", peak
        exit bad
    }' "$samples"
