#!/usr/bin/env bash
# The built kelvortrevix under Xvfb with a window manager: while it runs, a second launch brings
# the minimised main window back and ends with 0 without staying; one with --background ends
# the same way and leaves the window as it is; the first still has its one main window and
# ends with 0 on SIGTERM.
# Usage: second-launch.sh <kelvortrevix>
set -euo pipefail
app="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/window-flow.sh"
flow_prepare

inner="$home/inner.sh"
cat > "$inner" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
source "$FLOW_LIB"
app="$1"
main_visible() { xdotool search --onlyvisible --class kelvortrevix 2>/dev/null | grep -qx "$main"; }
main_hidden() { ! main_visible; }
normal_windows() {
    local id count=0
    for id in $(xdotool search --onlyvisible --class kelvortrevix 2>/dev/null); do
        xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '_NET_WM_WINDOW_TYPE_NORMAL' && count=$((count + 1))
    done
    echo "$count"
}
second() {
    local status=0
    timeout 20 "$app" "$@" >"$HOME/second.log" 2>&1 || status=$?
    [ "$status" -eq 0 ] || flow_fail "the second launch $* ended with $status: $(cat "$HOME/second.log")"
}

flow_start "$app"
flow_dismiss_opening_alert
xdotool windowminimize --sync "$main"
flow_wait "the main window stayed on screen" main_hidden
second --background
sleep 0.5   # nothing happens: the window stays hidden once the second launch has ended
if main_visible; then flow_fail "a launch in the background brought the window back"; fi
second
flow_wait "the second launch did not bring the main window back" main_visible
[ "$(normal_windows)" = 1 ] || flow_fail "$(normal_windows) main windows after the second launches"
own_alive "$pid" || flow_fail "the first instance ended"
flow_quit || flow_fail "exit status $? after SIGTERM"
echo "PASS"
INNER
chmod +x "$inner"
flow_run "$inner" "$app"
