#!/usr/bin/env bash
# Runs a command on an X server of its own: with-xvfb.sh [-s "server arguments"] <command...>
# Xvfb picks a free display itself (-displayfd) and takes it atomically, so runs started in the
# same second never share or fight over one (xvfb-run -a guesses from lock files and races).
# Only clients holding the run's own cookie may connect. The server ends with the command.
set -euo pipefail
trap 'echo "with-xvfb: \"$BASH_COMMAND\" failed with status $? (line $LINENO)" >&2' ERR
server_args=(-screen 0 1280x1024x24)
if [ "${1:-}" = -s ]; then
    read -ra server_args <<<"$2"
    shift 2
fi
for tool in Xvfb xauth mcookie; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
source "$(dirname "${BASH_SOURCE[0]}")/own-processes.sh"
dir="$(mktemp -d)"
server=""
command_pid=""
cleanup() {
    if [ -n "$server" ]; then
        # An X server that ended before the run did took the run's clients with it.
        own_alive "$server" || echo "with-xvfb: Xvfb had ended: $(cat "$dir/xvfb.log" 2>/dev/null)" >&2
        own_signal TERM "$server"
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$dir"
}
trap cleanup EXIT
# Told to end, the run says so (else the test's output stops without a reason) and ends the
# command too.
ended_by() {
    echo "with-xvfb: ended by SIG$1" >&2
    if [ -n "$command_pid" ]; then
        own_signal TERM "$command_pid"
        wait "$command_pid" 2>/dev/null || true
    fi
    exit "$2"
}
trap 'ended_by TERM 143' TERM
trap 'ended_by INT 130' INT
trap 'ended_by HUP 129' HUP
# The server takes every cookie of its file whatever display it names; clients look for their
# display's number, so theirs is written once the server has said which it took.
cookie="$(mcookie)"
touch "$dir/server.auth" "$dir/client.auth"
xauth -q -f "$dir/server.auth" add :0 . "$cookie"
Xvfb -displayfd 3 -nolisten tcp -auth "$dir/server.auth" "${server_args[@]}" 3>"$dir/display" 2>"$dir/xvfb.log" &
server=$!
own_record "$server"
for _ in $(seq 1 200); do
    [ -s "$dir/display" ] && break
    own_alive "$server" || { echo "with-xvfb: Xvfb did not start: $(cat "$dir/xvfb.log")" >&2; exit 1; }
    sleep 0.05   # between looks
done
number="$(head -n1 "$dir/display")"
[ -n "$number" ] || { echo "with-xvfb: Xvfb named no display: $(cat "$dir/xvfb.log")" >&2; exit 1; }
xauth -q -f "$dir/client.auth" add ":$number" . "$cookie"
export DISPLAY=":$number" XAUTHORITY="$dir/client.auth"
# Not exec: the server ends when the command ends. In the background, so that a signal to the run
# is heard at once rather than when the command ends; its stdin stays the run's (if it has one).
if { true <&0; } 2>/dev/null; then
    "$@" <&0 &
else
    "$@" </dev/null &
fi
command_pid=$!
own_record "$command_pid"
status=0
wait "$command_pid" || status=$?
if [ "$status" -gt 128 ]; then
    echo "with-xvfb: $1 ended with status $status (SIG$(kill -l "$status" 2>/dev/null || echo "?"))" >&2
fi
exit "$status"
