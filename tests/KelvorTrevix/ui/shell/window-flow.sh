# Shared steps of the window whole-flow tests, sourced by them: the real kelvortrevix under
# Xvfb with openbox, driven by xdotool, in a temp HOME whose terms are already accepted (or an
# empty one).
#
# Outside:  flow_prepare [new]     checks the tools, makes $home (with "new": empty, a first
#                                  start that shows the terms)
#           flow_start_keys_peer   starts the loopback HTTP and WebSocket peer (keys-peer.js),
#                                  ended with the script; sets $port and $peerlog (skips the
#                                  test without node or the npm peers)
#           flow_keys_collection <path> <body>   writes the personal space's "Keys" collection
#                                  ($keys): "Ping", a POST to the peer's <path> with the raw
#                                  <body> (both as JSON text), and "Echo", a WebSocket to the
#                                  peer's /socket
#           flow_run <inner> ...   runs <inner> with HOME=$home under Xvfb (1600×1000); with
#                                  FLOW_FBDIR set, Xvfb keeps its screen there as an XWD file,
#                                  to look at when a step fails; the NAME=value words in the
#                                  array flow_env join the clean environment
# Inside:   flow_launch <app>      starts openbox, waits until it manages the display, then
#                                  starts the app; sets $pid, $wm
#           flow_activate <id>     raises the window and gives it the keyboard
#           flow_start <app>       flow_launch, then waits for the main window; sets $main
#           flow_main_window       prints the main window: the widest visible window of the app
#           flow_alerts            prints the app's alerts and sheets shown: its visible dialog
#                                  windows other than the main window (all alerts are titled
#                                  with the application's name, so titles don't tell them apart)
#           flow_menu_shown        succeeds while a menu of the app shows (a context menu, a
#                                  menu bar's or a button's menu)
#           flow_alert_shown       succeeds while an alert or sheet shows
#           flow_no_alert          succeeds while none shows
#           flow_dismiss_alerts    presses Return in each alert shown (the default button)
#           flow_open <pattern> <key...>    presses the keys in the main window until a window
#                                           whose name matches shows; sets $opened to its id
#           flow_wait <what> <command...>   retries the command until it succeeds (20 s, or
#                                           $flow_wait_seconds), or ends the test saying <what>
#           flow_until <seconds> <command...>   retries the command until it succeeds, for at
#                                           most that long; fails (status 1) without ending
#                                           the test, for a step that tries again
#           flow_press <what> <check> <key...>  presses keys whose second press changes
#                                           nothing (Escape, a letter that picks a choice)
#                                           until the check succeeds; a key the window was not
#                                           yet ready for is pressed again
#           flow_close <id> <key...>        activates the window and presses the keys until
#                                           it is gone
#           flow_shown <id>, flow_closed <id>   the window is on screen, or no longer
#           flow_title_is_not <text>        the main window's title is not <text> (a new tab,
#                                           say, renamed it)
#           flow_focus_is <pattern>         the title of the window with the keyboard focus
#                                           matches the glob <pattern>
#           flow_click <x> <y> [button]     clicks at a point of the main window and waits
#                                           until the program has read the press
#           flow_tab_count                  prints how many tabs the tab strip shows, from the
#                                           program's own report: a flow that counts tabs names
#                                           its file in flow_env (KT_REPORT_TAB_STRIP=…), so the
#                                           others run the program as a user does (written only
#                                           for a main window shown at start, not after the terms)
#           flow_new_tab                    presses Ctrl+T and waits for the new tab
#           flow_dismiss_opening_alert      answers the alert of problems met while the space
#                                           opened (no keyring under Xvfb), if one shows
#           flow_fail <text>                ends the test with the app's log
#           flow_quit                       ends the app and the window manager
# Both:     flow_step <text>       prints a step to the trail on stdout, with the seconds since
#                                  the script started
#           own_alive <pid>, own_signal <signal> <pid>, own_record <pid>
#                                  (tests/support/own-processes.sh): a process the flow started
#                                  ($pid, $wm, its peers) is signalled and looked at only through
#                                  these, never by a PID that may have passed to another process
# A flow never waits a fixed time for something to happen: it waits for the thing itself, bounded,
# with the steps above. A bare sleep in a flow (WholeFlowSteps looks) says why in a comment on its
# line: "between looks" in a loop that looks again, "nothing happens" where the flow checks that
# something does not happen.

source "$(dirname "${BASH_SOURCE[0]}")/../../../support/own-processes.sh"

# The script's own stderr, kept for its traps: a trap runs amid the step it stopped, whose output
# may be going to /dev/null. The app and openbox don't hold it (their output goes to logs).
exec {flow_stderr}>&2
# A step that fails outside the flow's own checks ends the script (set -e): say which, so the
# test's output never ends without a reason; inside a function too (errtrace), but not in a
# command substitution, whose failures its caller handles.
set -o errtrace
trap 'flow_status=$?; [ "$BASH_SUBSHELL" -gt 0 ] || echo "FAIL: \"$BASH_COMMAND\" exited with status $flow_status (line $LINENO of ${BASH_SOURCE[0]##*/})" >&"$flow_stderr"' ERR
# So does a signal that ends it; the processes it started end with it.
flow_ended_by() {
    echo "FAIL: ${0##*/} ended by SIG$1" >&"$flow_stderr"
    own_signal_all TERM
    exit "$2"
}
trap 'flow_ended_by TERM 143' TERM
trap 'flow_ended_by INT 130' INT
trap 'flow_ended_by HUP 129' HUP

# A trail of the steps that wait, on stdout: a test ended from outside (ctest's time limit kills
# it without a word) shows the step it had reached.
flow_step() {
    local text="$*"
    echo "[${SECONDS}s] ${text:0:120}"
}

flow_start_keys_peer() {
    local here peers
    here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
    peers="$(cd "$here/../../.." && pwd)/peers/node_modules"
    command -v node >/dev/null || { echo "SKIP: node is not installed"; exit 77; }
    [ -d "$peers/ws" ] || { echo "SKIP: the npm peers are not installed (tests/peers/node_modules)"; exit 77; }
    # The peer ends when this script does: its stdin is our end of a pipe.
    mkfifo "$home/peer.in"
    NODE_PATH="$peers" node "$here/keys-peer.js" "$home/peer.log" "$home/peer.port" <"$home/peer.in" >"$home/peer.out" 2>&1 {flow_stderr}>&- &
    peer=$!
    own_record "$peer"
    exec 3>"$home/peer.in"
    trap 'exec 3>&-; own_signal TERM "$peer"; rm -rf "$home"' EXIT
    flow_until 10 test -s "$home/peer.port"
    [ -s "$home/peer.port" ] || { echo "FAIL: the peer did not start"; cat "$home/peer.out"; exit 1; }
    port="$(cat "$home/peer.port")"
    peerlog="$home/peer.log"
}

flow_keys_collection() {
    keys="$home/.local/share/com.kelvor.kelvortrevix/Personal/collections/Keys"
    mkdir -p "$keys"
    echo '{"name": "Keys", "id": "keys-collection"}' >"$keys/_collection.json"
    cat >"$keys/Ping.json" <<JSON
{"name": "Ping", "id": "ping", "request": {"method": "POST", "url": {"raw": "http://127.0.0.1:$port$1"},
 "body": {"mode": "raw", "raw": "$2"}}}
JSON
    cat >"$keys/Echo.json" <<JSON
{"name": "Echo", "id": "echo", "websocket": {"url": {"raw": "ws://127.0.0.1:$port/socket"}}}
JSON
}

flow_prepare() {
    local mode="${1:-}"
    for tool in Xvfb xauth openbox xdotool xprop xwininfo; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
    done
    home="$(mktemp -d)"
    trap 'rm -rf "$home"' EXIT
    # The run's own runtime folder holds the single instance's lock and socket, so programs of
    # other tests (or of the user) never answer this test's launches.
    mkdir -m 700 "$home/run"
    [ "$mode" = new ] && return 0
    mkdir -p "$home/.config/com.kelvor.kelvortrevix" "$home/.local/share/com.kelvor.kelvortrevix/Personal"
    cat > "$home/.config/com.kelvor.kelvortrevix/defaults.json" <<'JSON'
{"termsAcceptedVersion": "2026-12-02", "termsAcceptedAt": "2026-12-10T09:00:00Z"}
JSON
    echo '{"format": 1}' > "$home/.local/share/com.kelvor.kelvortrevix/Personal/kelvortrevix.json"
}

# Everything the program shares per user is the test's own: HOME (data and config), the runtime
# folder, the display (with-xvfb.sh) and the session bus (none: an address nobody listens on,
# so nothing is started or reached on the user's behalf).
flow_run() {
    local inner="$1"
    shift
    env -i PATH="$PATH" HOME="$home" LANG=C.UTF-8 XDG_RUNTIME_DIR="$home/run" \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$home/run/no-bus" FLOW_LIB="${BASH_SOURCE[0]}" \
        ${flow_env[@]+"${flow_env[@]}"} \
        "$(dirname "${BASH_SOURCE[0]}")/../../../support/with-xvfb.sh" \
        -s "-screen 0 1600x1000x24 ${FLOW_FBDIR:+-fbdir $FLOW_FBDIR}" "$inner" "$@" &
    # Waited for in the background: a signal to the script is heard at once (bash holds its
    # traps until a command in the foreground ends) and passed on to the run, whose own traps
    # then say where it stood.
    local run=$! status=0
    own_record "$run"
    wait "$run" || status=$?
    [ "$status" = 0 ] || { echo "FAIL: ${inner##*/} under Xvfb ended with status $status" >&2; exit "$status"; }
}

# How the program is doing, for a failure's account: still running (and how much CPU it has
# had) or ended.
flow_program_state() {
    [ -n "${pid:-}" ] || return 0
    if own_alive "$pid"; then
        local line
        local -a fields
        read -r line <"/proc/$pid/stat" 2>/dev/null || return 0
        read -ra fields <<<"${line##*) }"
        echo "the program (PID $pid) still runs, in state $own_state, with $(((fields[11] + fields[12]) / $(getconf CLK_TCK))) s of CPU"
        # Where each of its threads waits in the kernel: a start held up says on what.
        local task waits=""
        for task in /proc/"$pid"/task/*; do
            waits+="$(cat "$task/comm" 2>/dev/null) in $(cat "$task/wchan" 2>/dev/null || echo ?)"$'\n'
        done
        [ -z "$waits" ] || printf 'its threads wait: %s\n' "$(printf '%s' "$waits" | sort | uniq -c | tr -s ' ' | paste -sd ',' -)"
    else
        echo "the program (PID $pid) has ended"
    fi
}

flow_fail() {
    echo "FAIL: $*"
    flow_program_state
    [ -f "$HOME/app.log" ] && cat "$HOME/app.log"
    # A test's own account of what it was waiting on.
    if declare -F flow_explain >/dev/null; then flow_explain; fi
    [ -n "${pid:-}" ] && own_signal TERM "$pid"
    [ -n "${wm:-}" ] && own_signal TERM "$wm"
    exit 1
}

# Bounded by the clock, not by a count of looks: one look may itself take a while (an xdotool
# that waits for the window manager).
flow_until() {
    local end=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.2   # between looks
    done
}

flow_wait() {
    local what="$1"
    shift
    flow_step "waiting: $*"
    flow_until "${flow_wait_seconds:-20}" "$@" || flow_fail "$what"
}

# A key the program reads before the window it is meant for has the keyboard reaches another
# window or none; keys that may be pressed twice are pressed again until their effect shows.
flow_press() {
    local what="$1" check="$2"
    shift 2
    flow_step "pressing $* until $check"
    for _ in 1 2 3; do
        xdotool key "$@"
        flow_until 10 "$check" && return 0
    done
    flow_fail "$what (pressed $* three times)"
}

flow_shown() {
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

flow_closed() {
    ! flow_shown "$1"
}

# Each press on a window still shown: one that takes a moment to close is not pressed twice.
flow_close() {
    local id="$1"
    shift
    flow_step "closing $id with $*"
    for _ in 1 2 3; do
        flow_shown "$id" || return 0
        xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
        xdotool key "$@"
        flow_until 10 flow_closed "$id" && return 0
    done
    flow_fail "window $id ($(xdotool getwindowname "$id" 2>/dev/null)) did not close with $*"
}

flow_title_is_not() {
    local title
    title="$(xdotool getwindowname "$main" 2>/dev/null)" && [ "$title" != "$1" ]
}

flow_focused_name() {
    xdotool getwindowname "$(xdotool getwindowfocus 2>/dev/null || true)" 2>/dev/null || true
}

flow_focus_is() {
    # shellcheck disable=SC2053
    [[ "$(flow_focused_name)" == $1 ]]
}

# The X server's time of the last press the program read in the window (Qt notes it on the
# window, or on the window that window names for it, for the window manager's focus rules).
flow_user_time() {
    local holder
    holder="$(xprop -id "$1" _NET_WM_USER_TIME_WINDOW 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-fA-F]*\).*/\1/p')"
    xprop -id "${holder:-$1}" _NET_WM_USER_TIME 2>/dev/null | sed -n 's/.*= //p'
}

flow_user_time_is_not() {
    [ "$(flow_user_time "$1")" != "$2" ]
}

# The visible windows whose name matches $1: the display is the test's own, so they are the
# app's. xdotool matches a name only up to its first character outside ASCII (the titles'
# "—" and curly quotes), so patterns match the start of a title. A window closing while
# xdotool looks makes one search fail (BadWindow), so callers retry.
flow_windows() {
    xdotool search --onlyvisible --name "$1" 2>/dev/null
}

# The widest visible window of the app: the main window, not an alert over it.
flow_main_window() {
    local best="" widest=0 width
    for id in $(xdotool search --onlyvisible --class 'kelvortrevix' 2>/dev/null); do
        width="$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')"
        if [ -n "$width" ] && [ "$width" -gt "$widest" ]; then
            widest="$width"
            best="$id"
        fi
    done
    [ -n "$best" ] && echo "$best"
}

# A started openbox may not manage windows yet (on a busy machine that takes seconds): a window
# mapped before it does is never placed or activated. It has taken over once the root names it.
flow_wm_runs() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# Now and then, on a loaded machine, an openbox never takes over: it is started once more.
flow_launch() {
    local attempt
    for attempt in 1 2 3; do
        flow_step "starting openbox (attempt $attempt)"
        openbox --sm-disable >>"$HOME/wm.log" 2>&1 {flow_stderr}>&- &
        wm=$!
        own_record "$wm"
        flow_until 10 flow_wm_runs && break
        echo "openbox did not take over the display in 10 s (attempt $attempt)" >>"$HOME/wm.log"
        own_signal KILL "$wm"
        wait "$wm" 2>/dev/null || true
        wm=""
    done
    [ -n "$wm" ] || { cat "$HOME/wm.log"; flow_fail "openbox did not take over the display"; }
    flow_step "starting ${1##*/}"
    "$1" >"$HOME/app.log" 2>&1 {flow_stderr}>&- &
    pid=$!
    own_record "$pid"
}

# Raises a window and gives it the keyboard; the window manager may answer late on a busy machine.
flow_activate() {
    flow_until 5 xdotool windowactivate --sync "$1" || flow_fail "window $1 never became active"
}

# Keeps the window the wait found: a second search made while another window closes can fail.
flow_found_main() { local id; id="$(flow_main_window)" && main="$id"; }

# The main window, or the program's end. With all the flows side by side on two busy cores a
# start takes up to a quarter of a minute (Qt, its fonts, the space read), so the window is
# waited for a minute while the program runs; one that ended is told at once.
flow_start_ended() { ! own_alive "$pid"; }
flow_found_main_or_end() { flow_found_main || flow_start_ended; }
flow_start() {
    flow_launch "$1"
    flow_wait_seconds=60 flow_wait "no main window" flow_found_main_or_end
    own_alive "$pid" || flow_fail "the program ended while its main window was awaited"
}

# Menus and tooltips are windows of the app too, but not dialogs; the main window is a normal
# window, so a dialog is never it, even while a search misses it.
flow_alerts() {
    local id
    for id in $(xdotool search --onlyvisible --class 'kelvortrevix' 2>/dev/null); do
        xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '_NET_WM_WINDOW_TYPE_DIALOG' && echo "$id"
    done
    return 0
}

flow_alert_shown() {
    flow_alerts | grep -q .
}

# A menu shows, and takes the keys, a moment after the click that opens it (on a busy machine,
# seconds): keys pressed before it shows reach the window under it instead. Qt maps a menu as a
# window the window manager doesn't manage (override-redirect), typed a normal one or a menu;
# a tooltip is the other such window, typed a tooltip.
flow_menu_shown() {
    local id
    for id in $(xdotool search --onlyvisible --class 'kelvortrevix' 2>/dev/null); do
        [ "$id" != "${main:-}" ] || continue
        xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' || continue
        xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '_NET_WM_WINDOW_TYPE_TOOLTIP' || return 0
    done
    return 1
}

flow_no_alert() {
    ! flow_alert_shown
}

# Each alert is pressed once and given its time to go: a second Return would reach what shows
# after it.
flow_dismiss_alerts() {
    local id
    for id in $(flow_alerts); do
        xdotool windowactivate --sync "$id" 2>/dev/null || true
        xdotool key Return
        flow_until 10 flow_closed "$id" || true
    done
}

# xdotool's search fails while no window matches (and once as a window closes).
flow_found_window() {
    opened="$(flow_windows "$1" | head -1)" || opened=""
    [ -n "$opened" ]
}

flow_open() {
    local pattern="$1"
    shift
    opened=""
    flow_step "opening $pattern with $*"
    for _ in 1 2 3; do
        # An alert that came late (no keyring under Xvfb) would take the keys.
        flow_windows "$pattern" | grep -q . || flow_dismiss_alerts
        xdotool windowactivate --sync "$main" 2>/dev/null || true
        xdotool key "$@"
        flow_until 10 flow_found_window "$pattern" && return 0
    done
    flow_fail "no window matching $pattern after $*"
}

flow_dismiss_opening_alert() {
    # The space is read before the window shows, so the alert follows the window's first
    # show at once when there is one.
    local alert=""
    # None may come: it is looked for as long as one that comes takes to show.
    flow_until 5 flow_alert_shown || return 0
    alert="$(flow_alerts | head -1)"
    [ -n "$alert" ] || return 0
    # The alert is window-modal; after the terms window closed the window manager may have left
    # the keyboard focus nowhere, so the alert is brought forward as a click on it would.
    xdotool windowactivate --sync "$alert" 2>/dev/null || true
    # Qt routes a key to the window it has heard is focused: a key sent in the moment between the
    # window manager's focus change and Qt hearing of it reaches the blocked main window and is
    # dropped, so Return is pressed again, as a person would, until the alert goes.
    for _ in $(seq 1 5); do
        xdotool key Return
        flow_until 2 flow_no_alert && return 0
    done
    flow_wait "the opening alert stayed" flow_no_alert
}

flow_gone() {
    ! flow_windows "$1" | grep -q .
}

# The next step may depend on what the click did (a section it showed): it waits until the program
# has read the press, so what follows reaches it after the click, however busy the machine.
flow_click() {
    local before
    before="$(flow_user_time "$main")"
    xdotool mousemove --window "$main" "$1" "$2" click "${3:-1}"
    flow_wait "the program did not read the click at $1,$2 of the main window" flow_user_time_is_not "$main" "$before"
}

# The report's line starts "tabs N"; none yet counts as no tab.
flow_tab_count() {
    local line=""
    line="$(cat "${KT_REPORT_TAB_STRIP:-}" 2>/dev/null)" || true
    if [[ "$line" =~ ^tabs\ ([0-9]+) ]]; then echo "${BASH_REMATCH[1]}"; else echo 0; fi
}

flow_tabs_are() {
    [ "$(flow_tab_count)" = "$1" ]
}

# The window makes the tab in a later turn than the one that took the key: a click or keys meant
# for the new tab wait for it, or they reach the tab before it.
flow_new_tab() {
    local before
    before="$(flow_tab_count)"
    xdotool key ctrl+t
    flow_wait "no new tab after Ctrl+T (the strip showed $before)" flow_tabs_are $((before + 1))
}

# The app may have ended already (its status is kept for wait).
flow_quit() {
    flow_step "ending ${pid:-} with SIGTERM"
    own_signal TERM "$pid"
    local status=0
    wait "$pid" || status=$?
    own_signal TERM "$wm"
    return "$status"
}
