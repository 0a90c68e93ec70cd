#!/usr/bin/env bash
# Sets up, builds and starts the application.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
app="$root/build/KelvorTrevix/kelvortrevix"
if [ ! -x "$app" ]; then
    echo "Everything that exists is built, but the application window is not built yet."
    exit 0
fi
exec "$app" "$@"
