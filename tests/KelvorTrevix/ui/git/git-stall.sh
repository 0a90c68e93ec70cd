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
for tool in python3 git; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
flow_prepare
server_pid=""
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$home"' EXIT

# The silent server: accepts, reads, never writes; "<accepted> <open>" in its state file.
cat > "$home/silent.py" <<'PY'
import os, select, socket, sys
folder = sys.argv[1]
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(16)
clients = []
accepted = 0
def note():
    with open(os.path.join(folder, "state.tmp"), "w") as out:
        out.write("%d %d\n" % (accepted, len(clients)))
    os.replace(os.path.join(folder, "state.tmp"), os.path.join(folder, "state"))
note()
with open(os.path.join(folder, "port"), "w") as out:
    out.write(str(listener.getsockname()[1]))
while True:
    ready, _, _ = select.select([listener] + clients, [], [])
    for sock in ready:
        if sock is listener:
            client, _ = listener.accept()
            clients.append(client)
            accepted += 1
        else:
            try:
                data = sock.recv(65536)
            except OSError:
                data = b""
            if not data:
                clients.remove(sock)
                sock.close()
    note()
PY
python3 "$home/silent.py" "$home" &
server_pid=$!
for _ in $(seq 1 100); do [ -s "$home/port" ] && break; sleep 0.1; done
[ -s "$home/port" ] || { echo "FAIL: the silent server did not start"; exit 1; }
port="$(cat "$home/port")"

# A team space in a repository whose main is one commit behind its upstream on that server.
space="$home/team"
mkdir -p "$space"
export HOME="$home" GIT_CONFIG_NOSYSTEM=1
git config --global user.name "Test Person"
git config --global user.email "test@example.invalid"
git config --global init.defaultBranch main
git -C "$space" init -q
printf '{\n  "format" : 1\n}\n' > "$space/kelvortrevix.json"
git -C "$space" add -A
git -C "$space" commit -q -m Start
echo "# Team" > "$space/README.md"
git -C "$space" add README.md
git -C "$space" commit -q -m "A teammate's"
git -C "$space" update-ref refs/remotes/origin/main HEAD
git -C "$space" reset -q --hard HEAD~1
git -C "$space" remote add origin "http://127.0.0.1:$port/team.git"
git -C "$space" config branch.main.remote origin
git -C "$space" config branch.main.merge refs/heads/main
# A change not committed, which the pull must leave as it is.
echo "local notes" > "$space/notes.txt"

spaces="[{\\\"id\\\":\\\"8c1e53a0-5b7f-4f4e-9a55-2f4c5d3e7a10\\\",\\\"path\\\":\\\"$space\\\"}]"
cat > "$home/.config/com.kelvor.kelvortrevix/defaults.json" <<JSON
{"termsAcceptedVersion": "2026-12-02", "termsAcceptedAt": "2026-12-10T09:00:00Z",
 "teamSpaces": "$spaces", "currentSpace": "8c1e53a0-5b7f-4f4e-9a55-2f4c5d3e7a10"}
JSON

inner="$home/inner.sh"
cat > "$inner" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
source "$FLOW_LIB"
alive() {
    local state
    state="$(ps -o stat= -p "$1" 2>/dev/null || true)"
    [ -n "$state" ] && [[ "$state" != Z* ]]
}
flow_explain() {
    # What git was doing: the processes still running and the last commands it traced.
    echo "server: $(cat "$HOME/state")"
    ps -eo pid,ppid,etime,args | grep -E "[g]it|[k]elvortrevix" || true
    [ -f "$HOME/git-trace.log" ] && tail -n 40 "$HOME/git-trace.log"
    [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null
    return 0
}
# Waits until the server's counts pass the test in $1 (a bash condition over $accepted, $open).
wait_server() {
    local accepted open
    # Up to 90 s: the check at opening comes after the space has loaded, late on a loaded machine.
    for _ in $(seq 1 450); do
        read -r accepted open < "$HOME/state"
        if eval "$1"; then return 0; fi
        sleep 0.2
    done
    return 1
}
flow_start "$1"
# The check at opening waits on the server.
wait_server '[ "$accepted" -ge 1 ] && [ "$open" -ge 1 ]' || flow_fail "the check at opening never reached the server"

# SIGTERM stops git and quits.
kill -TERM "$pid"
for _ in $(seq 1 75); do alive "$pid" || break; sleep 0.2; done
alive "$pid" && flow_fail "still running 15 s after SIGTERM"
status=0
wait "$pid" || status=$?
kill "$wm" 2>/dev/null || true
[ "$status" = 0 ] || flow_fail "exit status $status after SIGTERM"
wait_server '[ "$open" -eq 0 ]' || flow_fail "a git is still connected to the server after exit"
grep -q "Git is still working" "$HOME/app.log" && flow_fail "the quit was refused"
echo "PASS"
INNER
chmod +x "$inner"
flow_env=(GIT_CONFIG_NOSYSTEM=1 "GIT_TRACE=$home/git-trace.log")
flow_run "$inner" "$app"
[ "$(cat "$space/notes.txt")" = "local notes" ] || { echo "FAIL: the change not committed is gone"; exit 1; }
[ -z "$(git -C "$space" stash list)" ] || { echo "FAIL: the pull left a stash"; exit 1; }
echo "PASS"
