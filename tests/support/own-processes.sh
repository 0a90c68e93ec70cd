# shellcheck shell=bash
# Signals only to processes still known to be the script's own; sourced by the test scripts.
#
# A PID names a process only until that process ends and is reaped: then the kernel may give it to
# any new process. bash reaps a child as soon as it ends (keeping its status for `wait`), so a
# `kill "$pid"` after that may reach another test's process. Here a process is known by its PID and
# its start time, recorded while it surely runs: a later process on the same PID started later.
# Between the check and the signal the process may end, but the kernel hands PIDs out in turn and
# reuses one only after all the others, never within that moment.
#
#   own_record <pid>            records the process: right after starting it, or finding it
#   own_alive <pid>             the recorded process still runs (not ended, not a zombie)
#   own_signal <signal> <pid>   sends the signal if the recorded process still exists, else
#                               nothing (either way succeeds)
#   own_signal_all <signal>     the same for every recorded process

declare -gA own_started=()

# Sets own_state and own_start from /proc/<pid>/stat (fields 3 and 22). The name before them may
# hold spaces and parentheses, so the fields are read after its last ')'.
own_stat() {
    local line
    local -a fields
    { read -r line <"/proc/$1/stat"; } 2>/dev/null || return 1
    read -ra fields <<<"${line##*) }"
    own_state="${fields[0]}"
    own_start="${fields[19]}"
}

own_record() {
    own_stat "$1" && own_started[$1]="$own_start"
    return 0
}

# The recorded process, still on its PID (it may be a zombie).
own_exists() {
    [ -n "${own_started[$1]:-}" ] && own_stat "$1" && [ "$own_start" = "${own_started[$1]}" ]
}

own_alive() {
    own_exists "$1" && [ "$own_state" != Z ] && [ "$own_state" != X ]
}

own_signal() {
    if own_exists "$2"; then kill -s "$1" "$2" 2>/dev/null || true; fi
    return 0
}

own_signal_all() {
    local pid
    for pid in "${!own_started[@]}"; do own_signal "$1" "$pid"; done
    return 0
}
