#!/usr/bin/env bash
# Prints the summed compile time of a build folder (default: build): the time of every object
# file's and precompiled header's step in its .ninja_log, added up. Build it cold (a fresh
# folder, CCACHE_DISABLE=1) for a figure that compares across changes. With --slowest N it also
# lists the N slowest steps.
# Usage: scripts/build-cost.sh [build folder] [--slowest N]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$root/build}"
slowest=0
[[ "${2:-}" == "--slowest" ]] && slowest="${3:-10}"
log="$dir/.ninja_log"
[[ -f "$log" ]] || { echo "build-cost.sh: no .ninja_log in $dir" >&2; exit 1; }
# A step built twice (an edit, a rebuild) counts once: its last entry.
awk -F '\t' '!/^#/ && $4 ~ /\.(o|pch)$/ { took[$4] = $2 - $1 }
    END { for (o in took) sum += took[o]; printf "compile minutes: %.1f\n", sum / 60000 }' "$log"
if [[ "$slowest" -gt 0 ]]; then
    awk -F '\t' '!/^#/ && $4 ~ /\.(o|pch)$/ { took[$4] = $2 - $1 }
        END { for (o in took) printf "%8.1f s  %s\n", took[o] / 1000, o }' "$log" | sort -rn | head -n "$slowest"
fi
