#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with a throwaway, unlocked gnome-keyring,
# so keyring tests never touch the user's own keyring.
set -euo pipefail
if [ "${KT_IN_TEST_SESSION:-}" = 1 ]; then
    exec "$@"
fi
if ! command -v dbus-run-session >/dev/null || ! command -v gnome-keyring-daemon >/dev/null; then
    # Keyring tests then fail under CI=true (and skip elsewhere): say why up front.
    echo "with-test-session: dbus-run-session or gnome-keyring-daemon is missing; no test keyring" >&2
    exec "$@"
fi
export KT_IN_TEST_SESSION=1
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/run" && chmod 700 "$home/run"
# XDG folders point at the throwaway home so the test keyring lives and dies with it.
# The daemon prints its environment once its Secret Service is on the bus; it ends with
# the bus when the session ends.
HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
XDG_RUNTIME_DIR="$home/run" \
dbus-run-session -- bash -c '
    if ! keyring_env="$(printf "kt-test\n" | gnome-keyring-daemon --unlock --components=secrets 2>&1)"; then
        echo "with-test-session: gnome-keyring-daemon did not start: $keyring_env" >&2
    fi
    eval "$(printf "%s\n" "$keyring_env" | grep "^GNOME_KEYRING_CONTROL=")" || true
    export GNOME_KEYRING_CONTROL
    "$@"' kt-session "$@"
