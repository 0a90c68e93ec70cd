#!/usr/bin/env bash
# Prints the summed compile time of a build folder (default: build): the time of every object
# file's step in its .ninja_log, added up. Build it cold (a fresh folder, CCACHE_DISABLE=1) for
# a figure that compares across changes.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$root/build}"
log="$dir/.ninja_log"
[[ -f "$log" ]] || { echo "build-cost.sh: no .ninja_log in $dir" >&2; exit 1; }
# A step built twice (an edit, a rebuild) counts once: its last entry.
awk -F '\t' '!/^#/ && $4 ~ /\.o$/ { took[$4] = $2 - $1 }
    END { for (o in took) sum += took[o]; printf "compile minutes: %.1f\n", sum / 60000 }' "$log"
