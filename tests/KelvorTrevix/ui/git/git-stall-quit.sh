#!/usr/bin/env bash
# The built kelvortrevix under Xvfb with a window manager, on a team space whose origin accepts
# connections and never answers. Twice: Ctrl+Q while the check at opening waits on the server,
# then Git › Pull and Ctrl+Q while the pull waits on it, answered "Stop Git and Quit". Each time
# the process ends with 0, no git is left connected to the server, and the space is as it was:
# its change not committed in place, no stash, no merge, the same commit.
# Usage: git-stall-quit.sh <kelvortrevix>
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
app="$1"
round="$2"
asked=no   # set by silent_quit_answered when "Stop Git and Quit?" came
shown() {
    local id
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
        printf '"%s" ' "$(xdotool getwindowname "$id" 2>/dev/null || true)"
    done
}
flow_explain() {
    # What git was doing: the server's counts, the processes still running, its last commands.
    echo "server: $(cat "$HOME/state")"
    silent_descendants
    [ -f "$HOME/git-trace.log" ] && tail -n 40 "$HOME/git-trace.log"
    return 0
}
before="$(silent_accepted)"
flow_start "$app"
flow_dismiss_opening_alert
silent_wait "[ \"\$accepted\" -gt $before ] && [ \"\$open\" -ge 1 ]" \
    || flow_fail "the check at opening never reached the server; running: $(silent_descendants); windows shown: $(shown)"

if [ "$round" = pull ]; then
    # Git › Pull: the menu bar opened from the keyboard, its fourth menu (Git), its first item
    # that can be chosen while the check runs (Pull).
    before="$(silent_accepted)"
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    xdotool key --clearmodifiers alt
    xdotool key Right Right Right Down
    # Return pressed before the menu shows would reach the window under it.
    flow_wait "the Git menu did not open from the keyboard" flow_menu_shown
    xdotool key Return
    # The pull stops the check and fetches anew: a new connection, held open by a fetch.
    silent_wait "[ \"\$accepted\" -gt $before ] && [ \"\$open\" -ge 1 ]" || flow_fail "the pull never reached the server"
    started="$(silent_descendants)"
    grep -qE '(^|/)git( .*)? fetch( |$)' <<<"$started" && ! grep -qE '(^|/)git( .*)? push( |$)' <<<"$started" \
        || flow_fail "not a pull's fetch: $started"
fi
xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool key ctrl+q
silent_quit_answered 150 || flow_fail "still running 30 s after Ctrl+Q; windows shown: $(shown)"
if [ "$round" = pull ] && [ "$asked" != yes ]; then
    flow_fail "Ctrl+Q during the pull quit without asking to stop git"
fi
silent_ended_cleanly "after Ctrl+Q"
if grep -E "^(QWidget|QObject|QLayout|QPainter|Qt)[A-Za-z:]*[: ]" "$HOME/app.log"; then
    flow_fail "Qt warnings in the log"
fi
echo "PASS ($round)"
INNER
chmod +x "$inner"

flow_run "$inner" "$app" check
silent_space_as_it_was "Ctrl+Q during the check"
flow_run "$inner" "$app" pull
silent_space_as_it_was "Ctrl+Q during the pull"
echo "PASS"
