#!/usr/bin/env bash
# Sets up, builds and starts the application window (needs a display: an X11 or Wayland session).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
app="$root/build/KelvorTrevix/ui/kelvortrevix"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Built $app; start it from a desktop session (no display here)." >&2
    exit 1
fi
exec "$app" "$@"
