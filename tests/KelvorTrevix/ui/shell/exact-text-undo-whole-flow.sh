#!/usr/bin/env bash
# Undo in the URL field of the real kelvortrevix under Xvfb, pressed with xdotool: a stored
# request whose URL holds a right-to-left override (shown as its mark) is cut whole, deleted
# whole, undone and redone with the keys, and a pasted override is taken back by one Ctrl+Z;
# what is then sent to a loopback peer (keys-peer.js) and saved by Ctrl+S holds the override
# itself, never the letters of its mark. Then a word of
# its body is moved with the mouse past two controls, and saved, undone and saved again: the
# controls stay themselves.
# Usage: exact-text-undo-whole-flow.sh <kelvortrevix>
set -euo pipefail
app="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/window-flow.sh"
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 77; }
command -v xclip >/dev/null || { echo "SKIP: xclip is not installed"; exit 77; }
flow_prepare
flow_start_keys_peer

flow_keys_collection "/html?q=\u202ex" "MOVE\u202eA\u2067B"

inner="$home/inner.sh"
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
source "$FLOW_LIB"
app="$1"
peerlog="$2"
port="$3"
keys="$HOME/.local/share/com.kelvor.kelvortrevix/Personal/collections/Keys"
# Requests seen so far (the log is made with the first).
sends() { cat "$peerlog" 2>/dev/null | grep -c '^HTTP POST /html' || true; }
more_than() { [ "$(sends)" -gt "$1" ]; }
title() { xdotool getwindowname "$main" | grep -qF -- "$1"; }
# Whether the stored item's URL, or body, is the text given, as Python reads the file.
saved() {
    python3 - "$keys/Ping.json" "$1" "$2" <<'PY'
import json, sys
with open(sys.argv[1], encoding="utf-8") as file:
    request = json.load(file)["request"]
raw = request["url"]["raw"] if sys.argv[2] == "url" else request["body"]["raw"]
sys.exit(0 if raw == sys.argv[3] else 1)
PY
}
override="$(printf '\u202e')"
isolate="$(printf '\u2067')"

flow_start "$app"
flow_dismiss_opening_alert

# The sidebar: Keys, Right opens it, Down selects (and opens) Echo, then Ping.
flow_click 52 178
xdotool key Right Down Down
flow_wait "the Ping tab did not open" title "Ping"

# Ctrl+A, Ctrl+X, Ctrl+Z in the URL field, then send: the override goes out, percent-encoded.
flow_click 665 143
xdotool key ctrl+a ctrl+x ctrl+z
sent="$(sends)"
xdotool key ctrl+Return
flow_wait "nothing was sent after the cut's undo" more_than "$sent"
last="$(grep '^HTTP POST /html' "$peerlog" | tail -1)"
case "$last" in
"HTTP POST /html?q=%E2%80%AEx "*) ;;
*) flow_fail "after the cut's undo the server received: $last" ;;
esac

# Delete, undo, redo and undo again: the same text once more.
flow_click 665 143
xdotool key ctrl+a Delete ctrl+z ctrl+shift+z ctrl+z
sent="$(sends)"
xdotool key ctrl+Return
flow_wait "nothing was sent after the delete's undo" more_than "$sent"
last="$(grep '^HTTP POST /html' "$peerlog" | tail -1)"
case "$last" in
"HTTP POST /html?q=%E2%80%AEx "*) ;;
*) flow_fail "after the delete's undo and redo the server received: $last" ;;
esac

# A text holding an override pasted at the end with Ctrl+V goes out as pasted; one Ctrl+Z then
# takes the whole paste, its control with it.
printf 'P\u202eQ' | xclip -selection clipboard
# xclip takes the clipboard in the background, a moment after it returns.
clipboard_holds() { [ "$(timeout 5 xclip -o -selection clipboard 2>/dev/null)" = "$1" ]; }
flow_wait "xclip did not take the clipboard" clipboard_holds "$(printf 'P\u202eQ')"
flow_click 665 143
xdotool key End ctrl+v
# The pasted text goes in a moment after the key, once read from its owner off the window's
# thread: a send pressed before that goes out without it, and is pressed again.
sent_pasted() { grep '^HTTP POST /html' "$peerlog" | tail -1 | grep -qF 'q=%E2%80%AExP%E2%80%AEQ '; }
flow_press "nothing holding the paste was sent after it" sent_pasted ctrl+Return
last="$(grep '^HTTP POST /html' "$peerlog" | tail -1)"
case "$last" in
"HTTP POST /html?q=%E2%80%AExP%E2%80%AEQ "*) ;;
*) flow_fail "after the paste the server received: $last" ;;
esac
flow_click 665 143
xdotool key ctrl+z
sent="$(sends)"
xdotool key ctrl+Return
flow_wait "nothing was sent after the paste's undo" more_than "$sent"
last="$(grep '^HTTP POST /html' "$peerlog" | tail -1)"
case "$last" in
"HTTP POST /html?q=%E2%80%AEx "*) ;;
*) flow_fail "after one Ctrl+Z of the paste the server received: $last" ;;
esac

# A parameter typed at the end, then Ctrl+S: the file holds the override itself.
xdotool key End
xdotool type --delay 5 '&s=1'
xdotool key ctrl+s
flow_wait "Ctrl+S did not write the URL with the override itself" saved url "http://127.0.0.1:$port/html?q=${override}x&s=1"

# The body, with the first word selected; the word dragged past the controls' marks to the end
# of the line is one edit, the controls kept, and its undo brings the body back.
flow_click 560 180
flow_click 781 310
xdotool key ctrl+Home shift+Right shift+Right shift+Right shift+Right
# The keys, the moves and the press reach the program in order; each move is made (--sync) before
# the next, and the drag starts once the program has read the press.
xdotool mousemove --sync 461 354
pressed="$(flow_user_time "$main")"
xdotool mousedown 1
flow_wait "the program did not read the press on the word" flow_user_time_is_not "$main" "$pressed"
for _ in 1 2 3 4 5 6 7 8; do
    xdotool mousemove_relative --sync -- 20 0
done
xdotool mousemove --sync 660 354
xdotool mouseup 1
xdotool key ctrl+s
flow_wait "the moved word was not saved after the controls" saved body "${override}A${isolate}BMOVE"
xdotool key ctrl+z ctrl+s
flow_wait "the move's undo did not bring back the body" saved body "MOVE${override}A${isolate}B"

flow_quit || flow_fail "exit status $? after SIGTERM"
echo "PASS"
INNER
chmod +x "$inner"
flow_run "$inner" "$app" "$home/peer.log" "$port"
