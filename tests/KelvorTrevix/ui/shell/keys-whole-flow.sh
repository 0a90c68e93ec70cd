#!/usr/bin/env bash
# The window's keys in the real kelvortrevix under Xvfb, pressed with xdotool, against a
# loopback HTTP and WebSocket peer (keys-peer.js): in a stored request, Ctrl+Return sends with
# the caret in the URL field, in a header cell, in the body and in the response pane, and
# Ctrl+S writes the item's file; in a stored WebSocket connection, Ctrl+Return connects from
# the URL field and sends the message from the message editor, and Ctrl+S writes its file. Qt
# finds one owner for each key (no "Ambiguous shortcut" in the log).
# Usage: keys-whole-flow.sh <kelvortrevix>
set -euo pipefail
app="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/window-flow.sh"
flow_prepare
flow_start_keys_peer

flow_keys_collection "/item" "first"

inner="$home/inner.sh"
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
source "$FLOW_LIB"
app="$1"
peerlog="$2"
keys="$HOME/.local/share/com.kelvor.kelvortrevix/Personal/collections/Keys"
saw() { grep -qF -- "$1" "$peerlog" 2>/dev/null; }
holds() { grep -qF -- "$2" "$1"; }
title() { xdotool getwindowname "$main" | grep -qF -- "$1"; }

flow_start "$app"
flow_dismiss_opening_alert

# The sidebar: Keys, Right opens it, Down selects (and opens) Echo, then Ping.
flow_click 52 178
xdotool key Right Down Down
flow_wait "the Ping tab did not open" title "Ping"

# Caret in the URL field.
flow_click 665 143
xdotool key End
xdotool type --delay 5 '?from=url'
xdotool key ctrl+Return
flow_wait "Ctrl+Return in the URL field sent nothing" saw "HTTP POST /item?from=url x-probe= body=first"

# Caret in a header cell: the Headers section, then the draft row's key and value.
flow_click 482 180
flow_click 481 256
xdotool type --delay 5 'X-Probe'
xdotool key Tab
xdotool type --delay 5 'header'
xdotool key ctrl+Return
flow_wait "Ctrl+Return in a header cell sent nothing" saw "x-probe=header body=first"

# Caret in the body.
flow_click 560 180
flow_click 781 310
xdotool key ctrl+End
xdotool type --delay 5 ' body'
xdotool key ctrl+Return
flow_wait "Ctrl+Return in the body sent nothing" saw "x-probe=header body=first body"

# Ctrl+S writes the item.
xdotool key ctrl+s
flow_wait "Ctrl+S did not write Ping.json" sh -c "grep -qF 'first body' '$keys/Ping.json' && grep -qF 'X-Probe' '$keys/Ping.json'"

# Focus in the response pane: Ctrl+Return sends again.
sends="$(grep -c '^HTTP ' "$peerlog")"
flow_click 781 656
xdotool key ctrl+Return
flow_wait "Ctrl+Return in the response pane sent nothing" sh -c "[ \$(grep -c '^HTTP ' '$peerlog') -gt $sends ]"

# The WebSocket connection: Connect from the URL field, Send from the message editor.
flow_click 91 202
flow_wait "the Echo tab did not open" title "Echo"
flow_click 665 142
xdotool key ctrl+Return
flow_wait "Ctrl+Return in the connection's URL field did not connect" saw "WS /socket"
flow_click 896 368
xdotool type --delay 5 '{"n": 1}'
xdotool key ctrl+Return
flow_wait "Ctrl+Return in the message editor sent nothing" saw 'WSMSG {"n": 1}'
xdotool key ctrl+s
flow_wait "Ctrl+S did not write Echo.json" holds "$keys/Echo.json" '\"n\": 1'

if grep -q "Ambiguous shortcut" "$HOME/app.log"; then flow_fail "Qt found two owners for a key"; fi
flow_quit || flow_fail "exit status $? after SIGTERM"
echo "PASS"
INNER
chmod +x "$inner"
flow_run "$inner" "$app" "$home/peer.log"
