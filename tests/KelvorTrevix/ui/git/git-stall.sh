#!/usr/bin/env bash
# The built kelvortrevix under Xvfb with a window manager, on a team space whose origin accepts
# connections and never answers: the check at opening waits on it; SIGTERM then stops git and
# ends the process with 0, leaving no git connected to the server and the space's changes in
# place.
# Usage: git-stall.sh <kelvortrevix>
set -euo pipefail
app="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../shell/window-flow.sh"
source "$here/silent-space.sh"
for tool in python3 git; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
flow_prepare
silent_space_prepare

inner="$home/inner.sh"
cat > "$inner" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
source "$FLOW_LIB"
source "$SILENT_LIB"
flow_explain() {
    # What git was doing: the processes still running and the last commands it traced.
    echo "server: $(cat "$HOME/state")"
    ps -eo pid,ppid,etime,args | grep -E "[g]it|[k]elvortrevix" || true
    [ -f "$HOME/git-trace.log" ] && tail -n 40 "$HOME/git-trace.log"
    [ -n "${pid:-}" ] && own_signal KILL "$pid"
    return 0
}
flow_start "$1"
# The check at opening waits on the server.
silent_wait '[ "$accepted" -ge 1 ] && [ "$open" -ge 1 ]' || flow_fail "the check at opening never reached the server"

# SIGTERM stops git and quits.
own_signal TERM "$pid"
ended() { ! silent_alive "$pid"; }
flow_until 15 ended || flow_fail "still running 15 s after SIGTERM"
silent_ended_cleanly "after SIGTERM"
echo "PASS"
INNER
chmod +x "$inner"
flow_run "$inner" "$app"
silent_space_as_it_was "SIGTERM during the check"
echo "PASS"
