#!/usr/bin/env bash
# The tab strip of the real kelvortrevix under Xvfb, driven by xdotool and read from the screen:
# twelve new tabs overflow the strip and the last, selected one is in view (its accent bar is
# drawn); the vertical wheel and the horizontal wheel over the strip scroll it away and back;
# a tab opened while the row is scrolled to its start comes into view.
# Usage: tab-strip-whole-flow.sh <kelvortrevix>
set -euo pipefail
app="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/window-flow.sh"
flow_prepare
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 77; }
mkdir -p "$home/fb"
export FLOW_FBDIR="$home/fb"
flow_env=("FLOW_FBDIR=$home/fb" "PIXELS=$here/screen-pixels.py")

inner="$home/inner.sh"
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
source "$FLOW_LIB"
app="$1"

flow_start "$app"
flow_dismiss_opening_alert
read -r left top < <(xdotool getwindowgeometry "$main" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
# The columns of the strip, between the sidebar and the new-tab button, where the selected
# tab's accent bar (the light appearance's accent) is drawn.
selected_shown() {
    local columns
    columns="$(python3 "$PIXELS" "$FLOW_FBDIR/Xvfb_screen0" box $((left + 290)) $((top + 20)) $((left + 1275)) $((top + 42)) 1B3149 | wc -l)"
    [ "$columns" -ge 100 ]
}
selected_hidden() { ! selected_shown; }
flow_explain() { python3 "$PIXELS" "$FLOW_FBDIR/Xvfb_screen0" png "$HOME/screen.png" && echo "screen: $HOME/screen.png"; }
wheel() {
    xdotool mousemove --window "$main" 700 60
    for _ in $(seq 1 20); do xdotool click "$1"; done
    sleep 0.5
}

xdotool windowactivate --sync "$main" 2>/dev/null || true
for _ in $(seq 1 12); do xdotool key ctrl+t; sleep 0.1; done
flow_wait "the twelfth tab, just opened, is not in view" selected_shown
wheel 4
flow_wait "the wheel up did not scroll the strip to its start" selected_hidden
wheel 5
flow_wait "the wheel down did not scroll the strip back" selected_shown
wheel 6
flow_wait "the horizontal wheel did not scroll the strip to its start" selected_hidden
wheel 7
flow_wait "the horizontal wheel did not scroll the strip back" selected_shown
wheel 4
flow_wait "the wheel up did not scroll the strip to its start" selected_hidden
xdotool key ctrl+t
flow_wait "a tab opened with the row at its start is not in view" selected_shown
flow_quit || flow_fail "exit status $? after SIGTERM"
echo "PASS"
INNER
chmod +x "$inner"
flow_run "$inner" "$app"
