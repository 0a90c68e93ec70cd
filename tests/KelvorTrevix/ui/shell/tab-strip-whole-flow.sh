#!/usr/bin/env bash
# The tab strip of the real kelvortrevix under Xvfb, driven by xdotool. Where the chosen tab lies
# is read from the program itself (KT_REPORT_TAB_STRIP: the chosen tab's edges, the part of the
# row the strip shows and the new-tab button's place), not from pixels: twelve new tabs overflow
# the strip and the last, chosen one shows whole, left of "+"; the vertical and the horizontal
# wheel over the strip scroll it away and back; a tab opened while the row is scrolled to its
# start comes into view; a WebSocket tab opened last grows with its live dot when it connects to
# a loopback peer (keys-peer.js) and stays whole in view, at the window's first size and at
# 1000×700.
# Usage: tab-strip-whole-flow.sh <kelvortrevix>
set -euo pipefail
app="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/window-flow.sh"
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 77; }
flow_prepare
flow_start_keys_peer
live="$home/.local/share/com.kelvor.kelvortrevix/Personal/collections/Live"
mkdir -p "$live"
echo '{"name": "Live", "id": "live-collection"}' >"$live/_collection.json"
cat >"$live/Echo.json" <<JSON
{"name": "Echo", "id": "echo", "websocket": {"url": {"raw": "ws://127.0.0.1:$port/socket"}}}
JSON
mkdir -p "$home/fb"
export FLOW_FBDIR="$home/fb"
flow_env=("FLOW_FBDIR=$home/fb" "PIXELS=$here/screen-pixels.py" "KT_REPORT_TAB_STRIP=$home/strip.txt")

inner="$home/inner.sh"
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
source "$FLOW_LIB"
app="$1"

flow_start "$app"
flow_dismiss_opening_alert
# The program's line: tabs N index I chosen LEFT RIGHT before LEFT RIGHT shown LEFT RIGHT new
# LEFT strip WIDTH at X Y; read once, its numbers in that order.
report() { cat "$KT_REPORT_TAB_STRIP" 2>/dev/null; }
snapshot() {
    report | awk '{ for (i = 1; i <= NF; ++i) at[$i] = i
                    print $(at["tabs"] + 1), $(at["index"] + 1), $(at["chosen"] + 1), $(at["chosen"] + 2), $(at["before"] + 1), $(at["before"] + 2),
                          $(at["shown"] + 1), $(at["shown"] + 2), $(at["new"] + 1), $(at["strip"] + 1), $(at["at"] + 1), $(at["at"] + 2) }'
}
# The chosen tab shows whole: inside the part of the row the strip shows, which ends before
# "+", which the window shows.
chosen_whole() {
    local tabs index left right beforeLeft beforeRight shownLeft shownRight plus width x y
    read -r tabs index left right beforeLeft beforeRight shownLeft shownRight plus width x y < <(snapshot) || return 1
    [ "$left" -ge 0 ] && [ "$left" -ge "$shownLeft" ] && [ "$right" -le "$shownRight" ] \
        && [ "$shownRight" -le "$plus" ] && [ "$plus" -lt "$width" ]
}
chosen_hidden() { report | grep -q . && ! chosen_whole; }
tabs_are() {
    local tabs
    read -r tabs _ < <(snapshot) && [ "$tabs" = "$1" ]
}
flow_explain() {
    echo "tab strip: $(report)"
    python3 "$PIXELS" "$FLOW_FBDIR/Xvfb_screen0" png "$HOME/screen.png" && echo "screen: $HOME/screen.png"
}
wheel() {
    xdotool mousemove --window "$main" 700 60
    for _ in $(seq 1 20); do xdotool click "$1"; done
}

xdotool windowactivate --sync "$main" 2>/dev/null || true
# Each new tab is there before the next Ctrl+T.
for _ in $(seq 1 12); do flow_new_tab; done
flow_wait "the twelve tabs did not open" tabs_are 12
flow_wait "the twelfth tab, just opened, is not whole in view" chosen_whole
wheel 4
flow_wait "the wheel up did not scroll the strip to its start" chosen_hidden
wheel 5
flow_wait "the wheel down did not scroll the strip back" chosen_whole
wheel 6
flow_wait "the horizontal wheel did not scroll the strip to its start" chosen_hidden
wheel 7
flow_wait "the horizontal wheel did not scroll the strip back" chosen_whole
wheel 4
flow_wait "the wheel up did not scroll the strip to its start" chosen_hidden
xdotool key ctrl+t
flow_wait "the thirteenth tab did not open" tabs_are 13
flow_wait "a tab opened with the row at its start is not in view" chosen_whole

# The chosen tab grows: a WebSocket tab, opened last from the sidebar, connects and shows its
# live dot. It stays whole, left of "+".
chosen_wider_than() {
    local left right
    read -r _ _ left right _ < <(snapshot) || return 1
    [ $((right - left)) -gt "$1" ]
}
chosen_narrower_than() {
    local left right
    read -r _ _ left right _ < <(snapshot) || return 1
    [ $((right - left)) -lt "$1" ]
}
grows_and_stays() {
    local left right
    read -r _ _ left right _ < <(snapshot)
    # Into its address field, under the strip right of the sidebar.
    flow_click 600 150
    xdotool key ctrl+Return
    flow_wait "the WebSocket tab did not grow with its live dot ($1)" chosen_wider_than $((right - left))
    flow_wait "the chosen tab slid out of view when it grew ($1)" chosen_whole
}
# The sidebar: Live (its page opens in a tab), Right opens it, Down opens Echo.
title() { xdotool getwindowname "$main" | grep -qF -- "$1"; }
flow_click 52 178
xdotool key Right Down
flow_wait "the Echo tab did not open" title "Echo"
flow_wait "the Echo tab is not the last" tabs_are 15
flow_wait "the Echo tab is not whole in view" chosen_whole
grows_and_stays "the first size"

# At 1000×700 the chosen tab is still whole in view, and again once it disconnects (its dot
# goes) and connects (it comes back).
xdotool windowsize --sync "$main" 1000 700 || xdotool windowsize "$main" 1000 700
narrow() {
    local width
    read -r _ _ _ _ _ _ _ _ _ width _ < <(snapshot) || return 1
    [ "$width" -lt 800 ]
}
flow_wait "the window did not take 1000×700" narrow
flow_wait "the chosen tab is out of view at 1000×700" chosen_whole
read -r _ _ left right _ < <(snapshot)
xdotool key ctrl+period
flow_wait "the WebSocket tab did not lose its live dot at 1000×700" chosen_narrower_than $((right - left))
flow_wait "the chosen tab is out of view after it disconnected at 1000×700" chosen_whole
grows_and_stays "1000×700"
flow_quit || flow_fail "exit status $? after SIGTERM"
echo "PASS"
INNER
chmod +x "$inner"
flow_run "$inner" "$app"
