# Shared steps of the window tests against a silent git server, sourced after window-flow.sh.
#
# Outside:  silent_space_prepare   starts the silent server (a loopback port that accepts,
#                                  reads and never writes; "<accepted> <open>" in $home/state)
#                                  and makes $space, a team space whose main is one commit
#                                  behind its upstream there, with a change not committed; sets
#                                  $server_pid, $port, $space, $head; opens the space at start
#           silent_space_as_it_was <what>   the space's change, commit, stash and merge as made
# Inside:   silent_wait <condition>         waits (3 min) for a bash condition over $accepted
#                                           and $open, the server's counts
#           silent_alive <pid>              the process runs (not a zombie)
#           silent_accepted                 prints how many connections the server accepted
#           silent_descendants              prints the command lines of the processes the app
#                                           ($pid) started, one a line
#           silent_quit_answered [tries]    waits until the app ($pid) ends, answering what a
#                                           quit shows: the tip prompt a quit from the menu
#                                           shows once per version (its own title) is closed,
#                                           and any other alert, the question "Stop Git and
#                                           Quit?", gets its destructive button (Cancel is the
#                                           default, so the focus moves to the other); sets
#                                           $asked=yes when that question came; fails after
#                                           tries × 0.2 s (75: 15 s)
#           silent_ended_cleanly <after>    the app ended with 0, no git is left connected to
#                                           the server and the quit was never refused; stops
#                                           the window manager

silent_space_prepare() {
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
with open(os.path.join(folder, "port.tmp"), "w") as out:
    out.write(str(listener.getsockname()[1]))
os.replace(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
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
    own_record "$server_pid"
    trap 'own_signal TERM "$server_pid"; rm -rf "$home"' EXIT
    for _ in $(seq 1 100); do [ -s "$home/port" ] && break; sleep 0.1; done   # between looks
    [ -s "$home/port" ] || { echo "FAIL: the silent server did not start"; exit 1; }
    port="$(cat "$home/port")"

    space="$home/team"
    mkdir -p "$space"
    export HOME="$home" GIT_CONFIG_NOSYSTEM=1
    git -C "$home" config --global user.name "Test Person"
    git -C "$home" config --global user.email "test@example.invalid"
    git -C "$home" config --global init.defaultBranch main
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
    echo "local notes" > "$space/notes.txt"
    head="$(git -C "$space" rev-parse HEAD)"

    local spaces="[{\\\"id\\\":\\\"8c1e53a0-5b7f-4f4e-9a55-2f4c5d3e7a10\\\",\\\"path\\\":\\\"$space\\\"}]"
    cat > "$home/.config/com.kelvor.kelvortrevix/defaults.json" <<JSON
{"termsAcceptedVersion": "2026-12-02", "termsAcceptedAt": "2026-12-10T09:00:00Z",
 "teamSpaces": "$spaces", "currentSpace": "8c1e53a0-5b7f-4f4e-9a55-2f4c5d3e7a10"}
JSON
    flow_env=(GIT_CONFIG_NOSYSTEM=1 "GIT_TRACE=$home/git-trace.log" "SILENT_LIB=${BASH_SOURCE[0]}")
}

silent_space_as_it_was() {
    [ "$(cat "$space/notes.txt")" = "local notes" ] || { echo "FAIL ($1): the change not committed is gone"; exit 1; }
    [ -z "$(git -C "$space" stash list)" ] || { echo "FAIL ($1): a stash is left"; exit 1; }
    [ "$(git -C "$space" rev-parse HEAD)" = "$head" ] || { echo "FAIL ($1): the commit changed"; exit 1; }
    [ ! -e "$space/.git/MERGE_HEAD" ] || { echo "FAIL ($1): a merge is left open"; exit 1; }
}

silent_wait() {
    local accepted open
    flow_step "waiting: $1"
    # Up to 3 min: the check at opening comes after the space's first read, late on a loaded
    # machine.
    for _ in $(seq 1 900); do
        read -r accepted open < "$HOME/state"
        if eval "$1"; then return 0; fi
        sleep 0.2   # between looks
    done
    return 1
}

silent_alive() {
    own_alive "$1"
}

silent_accepted() {
    local accepted open
    read -r accepted open < "$HOME/state"
    echo "$accepted"
}

silent_descendants() {
    ps -eo pid=,ppid=,args= | awk -v top="$pid" '
        { parent[$1] = $2; line[$1] = $0 }
        END {
            for (p in line) {
                for (q = p; q in parent && q != top && q != 1; q = parent[q]) {}
                if (q == top && p != top) print line[p]
            }
        }'
}

silent_quit_answered() {
    local window
    for _ in $(seq 1 "${1:-75}"); do
        silent_alive "$pid" || return 0
        if window="$(flow_windows '^Thank you for using' | head -1)" && [ -n "$window" ]; then
            xdotool windowactivate --sync "$window" 2>/dev/null || true
            xdotool key Escape
            # Pressed once: the next look finds it still there if the key was lost.
            flow_until 5 flow_closed "$window" || true
        elif window="$(flow_alerts | head -1)" && [ -n "$window" ]; then
            asked=yes
            xdotool windowactivate --sync "$window" 2>/dev/null || true
            xdotool key Tab space
            flow_until 5 flow_closed "$window" || true
        fi
        sleep 0.2   # between looks
    done
    return 1
}

silent_ended_cleanly() {
    local status=0
    wait "$pid" || status=$?
    own_signal TERM "$wm"
    [ "$status" = 0 ] || flow_fail "exit status $status $1"
    silent_wait '[ "$open" -eq 0 ]' || flow_fail "a git is still connected to the server after exit"
    if grep -q "Git is still working" "$HOME/app.log"; then
        flow_fail "the quit was refused"
    fi
}
