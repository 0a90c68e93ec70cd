#!/usr/bin/env bash
# The shared steps of the whole flows (window-flow.sh, with-xvfb.sh), with stand-ins for openbox,
# xdotool and the program (no kelvortrevix needed).
#   A flow signals only processes still its own: the program or the window manager ended by itself
#   and was reaped, and its PID now names another test's process (made so in a private PID
#   namespace, where the next PID can be chosen); flow_quit and flow_fail leave that process
#   alone, and so does with-xvfb.sh's cleanup once its X server has ended and its PID moved on.
#   Every end says why: with-xvfb.sh or a flow script ended by a signal, the command of
#   with-xvfb.sh killed, a flow step failing inside a function.
#   flow_open waits for a window that shows late instead of ending at its first look.
#   No whole flow waits a fixed time for something to happen: every sleep in a flow's scripts
#   and the steps they share says on its line why it is one ("between looks", in a loop that
#   looks again; "nothing happens", where the flow checks that something does not happen).
# Usage: flow-steps.sh
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
xvfb="$(cd "$here/../../../support" && pwd)/with-xvfb.sh"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Stand-ins that fork nothing while they run, so that no PID is taken behind the test's back:
# each blocks on its FIFO and ends when a line is written there (or on a signal).
stand_in() {
    mkfifo "$work/$1.fifo"
    printf '#!/bin/sh\nread -r _ <"%s"\n' "$work/$1.fifo" >"$work/bin/$1"
    chmod +x "$work/bin/$1"
}

# Another test's process: it notes every signal it gets.
write_stranger() {
    cat >"$work/bin/stranger" <<STRANGER
#!/usr/bin/env bash
for s in TERM INT HUP USR1 USR2; do trap "echo \$s >>'$work/hits'" "\$s"; done
while :; do sleep 0.05; done
STRANGER
    chmod +x "$work/bin/stranger"
}

# Gives the PID $1, whose process has been reaped, to a stranger that is not a child of this shell
# (PID namespace of our own: the next PID handed out is chosen). A launcher waits; once the next
# PID is set, it starts the stranger (one fork, nothing else forks meanwhile) and ends.
hand_on() {
    rm -f "$work/go"
    mkfifo "$work/go"
    (read -r _ <"$work/go"; "$work/bin/stranger" & echo $! >"$work/stranger.pid") &
    local launcher=$!
    echo $(($1 - 1)) >/proc/sys/kernel/ns_last_pid
    echo >"$work/go"
    wait "$launcher"
    stranger="$(cat "$work/stranger.pid")"
    [ "$stranger" = "$1" ] || { echo "FAIL: the PID $1 went to $stranger, not to the stranger"; exit 2; }
}

# The stranger got no signal and still runs.
stranger_untouched() {
    sleep 0.3
    if [ -s "$work/hits" ]; then
        fail "$1: a process on a reused PID got SIG$(tr '\n' ' ' <"$work/hits")"
    elif ! [ -e "/proc/$stranger" ]; then
        fail "$1: a process on a reused PID was killed"
    fi
    kill -KILL "$stranger" 2>/dev/null || true
}

# One case, run as PID 1 of a PID namespace of its own: <who ended by itself> <step>.
reuse_case() {
    local who="$1" step="$2" victim
    work="$(mktemp -d)"
    mkdir "$work/bin"
    export HOME="$work"
    stand_in openbox
    stand_in app
    printf '#!/bin/sh\necho "_NET_SUPPORTING_WM_CHECK(WINDOW): window id # 0x200001"\n' >"$work/bin/xprop"
    chmod +x "$work/bin/xprop"
    write_stranger
    PATH="$work/bin:$PATH"
    source "$here/window-flow.sh"
    flow_launch "$work/bin/app" >/dev/null
    case "$who" in app) victim="$pid" ;; openbox) victim="$wm" ;; esac
    echo >"$work/$who.fifo"
    while [ -e "/proc/$victim" ]; do sleep 0.05; done
    hand_on "$victim"
    case "$step" in
        quit) flow_quit >/dev/null 2>&1 || true ;;
        fail) (flow_fail "forced") >/dev/null 2>&1 || true ;;
    esac
    stranger_untouched "flow_$step with the $who ended by itself"
    # The stand-in still running, if any, is ended with the namespace.
    [ "$failures" = 0 ]
}

# with-xvfb.sh's command ends the X server and gives its PID to a stranger, then ends.
server_case() {
    work="$(mktemp -d)"
    mkdir "$work/bin"
    write_stranger
    cat >"$work/bin/end-server" <<END
#!/usr/bin/env bash
set -euo pipefail
server="\$(pgrep -P "\$PPID" -x Xvfb)"
kill -KILL "\$server"
while [ -e "/proc/\$server" ]; do sleep 0.05; done
source "$here/flow-steps.sh" --functions
work="$work"
hand_on "\$server"
echo "\$stranger" >"$work/stranger.pid"
END
    chmod +x "$work/bin/end-server"
    "$xvfb" "$work/bin/end-server" 2>"$work/err" || true
    stranger="$(cat "$work/stranger.pid")"
    stranger_untouched "with-xvfb.sh's cleanup with its X server ended"
    [ "$failures" = 0 ]
}

# Runs <command...> with its stderr kept; with a signal, sends it once the command has written
# $work/started; then waits up to 10 s for the end. Checks the exit status and that stderr says
# <text>. A command still running is ended.
said() {
    local what="$1" status="$2" text="$3" signal="$4" run=0 ended=no
    shift 4
    rm -f "$work/started" "$work/err" "$work/inner.pid"
    "$@" 2>"$work/err" >/dev/null &
    run=$!
    if [ "$signal" != - ]; then
        for _ in $(seq 1 200); do [ -e "$work/started" ] && break; sleep 0.1; done
        [ -e "$work/started" ] || { fail "$what: never started: $(cat "$work/err")"; kill -KILL "$run"; return 0; }
        kill -s "$signal" "$run"
    fi
    for _ in $(seq 1 100); do
        [ -e "/proc/$run" ] || { ended=yes; break; }
        sleep 0.1
    done
    if [ "$ended" = no ]; then
        fail "$what: still running 10 s after SIG$signal"
        kill -KILL "$run" 2>/dev/null || true
    fi
    local got=0
    wait "$run" || got=$?
    if [ -s "$work/inner.pid" ] && [ -e "/proc/$(cat "$work/inner.pid")" ]; then
        fail "$what: its command was left running"
        kill -KILL "$(cat "$work/inner.pid")" 2>/dev/null || true
    fi
    [ "$ended" = no ] && return 0
    [ "$got" = "$status" ] || fail "$what: exit status $got, not $status"
    grep -qF -- "$text" "$work/err" || fail "$what: stderr does not say \"$text\": \"$(cat "$work/err")\""
}

said_cases() {
    work="$(mktemp -d)"
    # A command that runs until it is stopped, noting its PID once it runs.
    cat >"$work/spin" <<SPIN
#!/usr/bin/env bash
echo \$\$ >"$work/inner.pid"
touch "$work/started"
while :; do sleep 0.1; done
SPIN
    # A flow script: it fails in a step, or runs until it is stopped in a step whose output goes
    # to /dev/null (as flow_wait's checks do).
    cat >"$work/flow-step-fails" <<FLOW
#!/usr/bin/env bash
set -euo pipefail
source "$here/window-flow.sh"
step() { false; echo "went on"; }
step
FLOW
    cat >"$work/flow-spins" <<FLOW
#!/usr/bin/env bash
set -euo pipefail
source "$here/window-flow.sh"
touch "$work/started"
step() { while :; do sleep 0.1; done; }
step >/dev/null 2>&1
FLOW
    chmod +x "$work/spin" "$work/flow-step-fails" "$work/flow-spins"

    said "a flow step failing inside a function" 1 'FAIL: "false"' - "$work/flow-step-fails"
    said "a flow script ended by SIGTERM" 143 "ended by SIGTERM" TERM "$work/flow-spins"
    if command -v Xvfb >/dev/null && command -v xauth >/dev/null && command -v mcookie >/dev/null; then
        said "with-xvfb.sh ended by SIGTERM" 143 "with-xvfb: ended by SIGTERM" TERM "$xvfb" "$work/spin"
        said "with-xvfb.sh's command killed" 137 "SIGKILL" - "$xvfb" bash -c 'kill -KILL $$'
    else
        echo "skipped (no Xvfb, xauth or mcookie): with-xvfb.sh ended by a signal"
    fi
    rm -rf "$work"
}

# flow_open finds a window that shows only after its first look (xdotool search fails while no
# window matches): a stand-in xdotool shows it at the fourth search (flow_open's first look is
# the third).
late_window_case() {
    work="$(mktemp -d)"
    mkdir "$work/bin"
    cat >"$work/bin/xdotool" <<XDOTOOL
#!/usr/bin/env bash
[ "\$1" = search ] || exit 0
echo x >>"$work/searches"
[ "\$(wc -l <"$work/searches")" -ge 4 ] || exit 1
echo 42
XDOTOOL
    chmod +x "$work/bin/xdotool"
    cat >"$work/flow-opens" <<FLOW
#!/usr/bin/env bash
set -euo pipefail
source "$here/window-flow.sh"
main=1
flow_open '^Late' ctrl+l
echo "opened \$opened"
FLOW
    chmod +x "$work/flow-opens"
    local out status=0
    out="$(PATH="$work/bin:$PATH" "$work/flow-opens" 2>&1)" || status=$?
    [ "$status" = 0 ] && grep -qx "opened 42" <<<"$out" \
        || fail "flow_open with a window that shows late: status $status: $out"
    rm -rf "$work"
}

# The scripts of the whole flows (each add_test named ...WholeFlow, in any folder of the tests),
# the steps they source, and the steps every flow shares.
flow_scripts() {
    local tests cmake folder script
    tests="$(cd "$here/../../.." && pwd)"
    while IFS= read -r cmake; do
        folder="$(dirname "$cmake")"
        tr '\n' ' ' <"$cmake" | grep -oE 'add_test\(NAME +[A-Za-z]+WholeFlow[^)]*' \
            | grep -oE '\$\{CMAKE_CURRENT_SOURCE_DIR\}/[^ )"]+\.sh' | sed "s|\${CMAKE_CURRENT_SOURCE_DIR}|$folder|"
    done < <(grep -rl --include=CMakeLists.txt WholeFlow "$tests") | sort -u | while IFS= read -r script; do
        echo "$script"
        grep -oE 'source "\$here/[^"]+\.sh"' "$script" | sed -E "s|source \"\\\$here/(.*)\"|$(dirname "$script")/\1|"
    done
    echo "$here/window-flow.sh"
    echo "$tests/support/with-xvfb.sh"
    echo "$tests/support/own-processes.sh"
}

# Prints file:line of each sleep without its reason: a pause between looks must be in a loop (a
# for, while or until at most twenty lines above).
bare_sleeps() {
    local file="$1"
    awk -v file="$file" '
        { line[NR] = $0 }
        /(^|[;&|({]|[[:space:]])sleep([[:space:]]|$)/ && $0 !~ /^[[:space:]]*#/ {
            if ($0 ~ /# nothing happens/) next
            if ($0 ~ /# between looks/) {
                for (n = NR; n >= NR - 20 && n > 0; --n)
                    if (line[n] ~ /(^|[[:space:];])(for|while|until)[[:space:]]/) next
            }
            print file ":" NR ": " $0
        }' "$file"
}

bare_sleep_case() {
    local scripts found
    scripts="$(flow_scripts | xargs realpath -m | sort -u)"
    [ "$(grep -c . <<<"$scripts")" -ge 10 ] || fail "the whole flows' scripts were not found: $scripts"
    while IFS= read -r script; do
        [ -f "$script" ] || { fail "a whole flow names $script, which is not there"; continue; }
        found="$(bare_sleeps "$script")"
        [ -z "$found" ] || fail "a fixed wait, not a wait for what it waits on (or say why on its line):"$'\n'"$found"
    done <<<"$scripts"
    # The look itself finds a bare sleep, one whose reason is not a loop's, and none of the rest.
    work="$(mktemp -d)"
    printf '%s\n' 'xdotool key ctrl+t' 'sleep 1' 'x; sleep 0.5   # between looks' \
        'for _ in 1 2; do' '    check && break' '    sleep 0.2   # between looks' 'done' \
        'sleep 1   # nothing happens: no tab opens' '# sleep 1 in a comment' 'flow_sleepy() { :; }' >"$work/flow.sh"
    found="$(bare_sleeps "$work/flow.sh" | cut -d: -f2 | paste -sd ' ')"
    [ "$found" = "2 3" ] || fail "the look for bare sleeps found lines \"$found\" of a sample, not 2 3"
    rm -rf "$work"
}

case "${1:-}" in
    --functions) return 0 ;;
    --namespace)
        for who in app openbox; do
            for step in quit fail; do
                (reuse_case "$who" "$step") || failures=$((failures + 1))
            done
        done
        if command -v Xvfb >/dev/null && command -v pgrep >/dev/null; then
            (server_case) || failures=$((failures + 1))
        fi
        exit $((failures > 0))
        ;;
esac

bare_sleep_case
said_cases
late_window_case
# The reused PIDs need a PID namespace of our own (and a user namespace for one who isn't root).
if [ "$(id -u)" = 0 ]; then userns=(); else userns=(--user --map-root-user); fi
if unshare "${userns[@]}" --pid --fork --mount-proc true 2>/dev/null; then
    unshare "${userns[@]}" --pid --fork --mount-proc "$0" --namespace || failures=$((failures + 1))
else
    echo "skipped (no PID namespace of our own): a PID reused by another test's process"
fi
[ "$failures" = 0 ] || exit 1
echo "PASS"
