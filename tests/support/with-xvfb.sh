#!/usr/bin/env bash
# Runs a command on an X server of its own: with-xvfb.sh [-s "server arguments"] <command...>
# Xvfb picks a free display itself (-displayfd) and takes it atomically, so runs started in the
# same second never share or fight over one (xvfb-run -a guesses from lock files and races).
# Only clients holding the run's own cookie may connect. The server ends with the command.
set -euo pipefail
server_args=(-screen 0 1280x1024x24)
if [ "${1:-}" = -s ]; then
    read -ra server_args <<<"$2"
    shift 2
fi
for tool in Xvfb xauth mcookie; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
dir="$(mktemp -d)"
server=""
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
# The server takes every cookie of its file whatever display it names; clients look for their
# display's number, so theirs is written once the server has said which it took.
cookie="$(mcookie)"
touch "$dir/server.auth" "$dir/client.auth"
xauth -q -f "$dir/server.auth" add :0 . "$cookie"
Xvfb -displayfd 3 -nolisten tcp -auth "$dir/server.auth" "${server_args[@]}" 3>"$dir/display" 2>"$dir/xvfb.log" &
server=$!
for _ in $(seq 1 200); do
    [ -s "$dir/display" ] && break
    kill -0 "$server" 2>/dev/null || { echo "with-xvfb: Xvfb did not start: $(cat "$dir/xvfb.log")" >&2; exit 1; }
    sleep 0.05
done
number="$(head -n1 "$dir/display")"
[ -n "$number" ] || { echo "with-xvfb: Xvfb named no display: $(cat "$dir/xvfb.log")" >&2; exit 1; }
xauth -q -f "$dir/client.auth" add ":$number" . "$cookie"
export DISPLAY=":$number" XAUTHORITY="$dir/client.auth"
# Not exec: the trap ends the server when the command ends.
status=0
"$@" || status=$?
exit "$status"
