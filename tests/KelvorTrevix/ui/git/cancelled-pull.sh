#!/usr/bin/env bash
# The built kelvortrevix under Xvfb with a window manager, on a team space one commit behind an
# origin that accepts connections and never answers. The sync button is pressed while the check
# at opening waits on the server: the pull takes over and waits in its turn; its Cancel ends it.
# Twice: the button then pulls again and Ctrl+Q, answered "Stop Git and Quit", ends the process;
# SIGTERM right after the Cancel ends it. Each time with 0, no git left connected to the server,
# and the space as it was.
# Usage: cancelled-pull.sh <kelvortrevix>
set -euo pipefail
app="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../shell/window-flow.sh"
source "$here/silent-space.sh"
for tool in python3 git xwininfo; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
flow_prepare

silent_space_prepare
export FLOW_FBDIR="$home/fb"
flow_env+=("FLOW_FBDIR=$home/fb" "PIXELS=$here/../shell/screen-pixels.py" ${FLOW_KEEP:+"FLOW_KEEP=$FLOW_KEEP"})
mkdir -p "$home/fb"

inner="$home/inner.sh"
cat > "$inner" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
source "$FLOW_LIB"
source "$SILENT_LIB"
app="$1"
round="$2"
gits() { silent_descendants | grep -E '(^| |/)git( |-|$)' || true; }
flow_explain() {
    echo "server: $(cat "$HOME/state")"
    silent_descendants
    [ -f "$HOME/git-trace.log" ] && tail -n 40 "$HOME/git-trace.log"
    python3 "$PIXELS" "$FLOW_FBDIR/Xvfb_screen0" png "$HOME/screen.png" && echo "screen: $HOME/screen.png"
    [ -z "${FLOW_KEEP:-}" ] || cp "$HOME/screen.png" "$FLOW_KEEP"
    return 0
}
# The toolbar's git group, in window points: the sync button (whether the spinner beside it shows
# or not) and the Cancel after it while a pull runs.
press_sync() { flow_click 270 34; }
press_cancel() { flow_click 345 34; }
no_git() { [ -z "$(gits)" ]; }
# The sync button pressed while the check waits: the check gives way and a pull's fetch waits on
# the server in a new connection.
pull_while_checking() {
    local before
    before="$(silent_accepted)"
    press_sync
    silent_wait "[ \"\$accepted\" -gt $before ] && [ \"\$open\" -ge 1 ]" || flow_fail "the press pulled nothing ($1)"
    gits | grep -qE ' fetch( |$)' || flow_fail "not a pull's fetch ($1): $(gits)"
}
cancel_pull() {
    press_cancel
    silent_wait '[ "$open" -eq 0 ]' || flow_fail "git is still connected after Cancel"
    flow_until 10 no_git || flow_fail "git still runs after Cancel: $(gits)"
}
asked=no   # set by silent_quit_answered when "Stop Git and Quit?" came
flow_start "$app"
flow_dismiss_opening_alert
silent_wait '[ "$accepted" -ge 1 ] && [ "$open" -ge 1 ]' || flow_fail "the check at opening never reached the server"
flow_activate "$main"
pull_while_checking "during the check at opening"
cancel_pull

if [ "$round" = quit ]; then
    # The toolbar is back: its button pulls again, and a quit during that pull stops git.
    pull_while_checking "after a cancelled pull"
    flow_activate "$main"
    xdotool key ctrl+q
    silent_quit_answered || flow_fail "still running 15 s after Ctrl+Q"
    [ "$asked" = yes ] || flow_fail "Ctrl+Q during the pull quit without asking to stop git"
else
    own_signal TERM "$pid"
    silent_quit_answered || flow_fail "still running 15 s after SIGTERM"
fi
silent_ended_cleanly "after the quit"
echo "PASS ($round)"
INNER
chmod +x "$inner"

flow_run "$inner" "$app" quit
silent_space_as_it_was "a pull cancelled, pulled again and quit"
flow_run "$inner" "$app" signal
silent_space_as_it_was "a pull cancelled, then SIGTERM"
echo "PASS"
