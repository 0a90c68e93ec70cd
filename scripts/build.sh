#!/usr/bin/env bash
# Configures and builds one configuration: build.sh [dir] [cmake options...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$root/build}"
shift || true
# Let ccache share objects between clones in different folders (CI builds a fresh clone).
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
# CI builds from a fresh clone without a cache on machines as small as two cores: there full debug
# information costs a third of the compile time and serves nobody, while line tables still give
# stack traces.
cmake -S "$root" -B "$dir" -G Ninja \
    -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 ${CI:+-DKT_LINE_TABLES=ON} "$@" >/dev/null
# KT_JOBS limits parallel compile jobs (several builds may share the machine); KT_TARGET builds
# one target instead of everything.
cmake --build "$dir" ${KT_JOBS:+-j "$KT_JOBS"} ${KT_TARGET:+--target "$KT_TARGET"}
