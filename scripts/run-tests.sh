#!/usr/bin/env bash
# Sets up, builds and runs every test (all labels).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
cd "$root/build"
# The keyring tests need a session bus with an unlocked Secret Service; the wrapper provides one.
exec "$root/scripts/with-test-session.sh" ctest --output-on-failure -j"$(nproc)" "$@"
