#!/usr/bin/env bash
# The summed compile time of a build folder: the time of every object's last compile in its
# .ninja_log, added up. Cold builds (CCACHE_DISABLE=1) give the figure to compare.
# Usage: scripts/build-cost.sh [build folder] [--slowest N]
set -euo pipefail
folder="${1:-build}"
slowest=0
[ "${2:-}" = "--slowest" ] && slowest="${3:-10}"
log="$folder/.ninja_log"
[ -f "$log" ] || { echo "build-cost: no $log" >&2; exit 1; }
# Columns: start (ms), end (ms), mtime, output, hash; later lines for an output replace earlier.
awk -F'\t' -v slowest="$slowest" '
    /^#/ { next }
    $4 ~ /\.o$/ { took[$4] = $2 - $1 }
    END {
        total = 0
        for (output in took) total += took[output]
        printf "compile minutes: %.1f\n", total / 60000
        if (slowest > 0) {
            command = "sort -rn | head -n " slowest
            for (output in took) printf "%8.1f s  %s\n", took[output] / 1000, output | command
            close(command)
        }
    }' "$log"
