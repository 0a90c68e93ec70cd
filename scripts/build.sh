#!/usr/bin/env bash
# Configures and builds one configuration: build.sh [dir] [cmake options...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$root/build}"
shift || true
cmake -S "$root" -B "$dir" -G Ninja \
    -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 "$@" >/dev/null
# KT_JOBS limits parallel compile jobs (several builds may share the machine).
cmake --build "$dir" ${KT_JOBS:+-j "$KT_JOBS"}
