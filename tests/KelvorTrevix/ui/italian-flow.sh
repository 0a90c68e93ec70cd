#!/usr/bin/env bash
# The built kelvortrevix under Xvfb in an Italian session (LANGUAGE=it), driven by xdotool, with
# KT_MISSED_TEXTS_FILE naming where it records each text it asked for and no catalogue held:
# the terms on a first start, the main window, a new request tab sent to a closed port, the
# console, Import, Settings, then Ctrl+Q. Every recorded text not kept English on purpose in
# italian-kept-english.txt (beside this file) is named and fails the flow.
# Usage: italian-flow.sh <kelvortrevix>
set -euo pipefail
app="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/shell/window-flow.sh"
flow_prepare new
missed="$home/missed.txt"
flow_env=(LANGUAGE=it LANG=it_IT.UTF-8 "KT_MISSED_TEXTS_FILE=$missed")

inner="$home/inner.sh"
cat > "$inner" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
source "$FLOW_LIB"
app="$1"
any_window() { local id; id="$(flow_main_window)" && [ -n "$id" ] && terms="$id"; }
main_shown() { local id; id="$(flow_main_window)" && [ -n "$id" ] && [ "$id" != "$terms" ] && main="$id"; }
# The failed send is in the space's history once it has been shown (the history is written a
# moment after the send's end).
send_recorded() { grep -rqsF --include=history.json '127.0.0.1' "$HOME"; }
ended() { ! own_alive "$pid"; }
asked_or_ended() { ended || flow_alert_shown; }

flow_launch "$app"
flow_wait "no terms window" any_window
[ "$(xdotool getwindowname "$terms")" = "Condizioni d’uso" ] || [ -n "$(flow_windows '^Condizioni')" ] \
    || flow_fail "the terms window is titled \"$(xdotool getwindowname "$terms")\""
flow_activate "$terms"
xdotool key --window "$terms" space Tab space
# Return accepts, and the window closes on the key's press: its release can then find the window
# gone (BadWindow). Whether it arrived is what follows: the main window.
xdotool key --window "$terms" Return 2>/dev/null || true
flow_wait "no main window after Accept" main_shown
flow_dismiss_opening_alert
flow_activate "$main"
# A request tab, sent to a port nobody listens on: the failure and its advice.
untitled="$(xdotool getwindowname "$main")"
xdotool key ctrl+t
flow_wait "no new tab after Ctrl+T (the window is still titled \"$untitled\")" flow_title_is_not "$untitled"
# Its URL field takes the caret with a click.
flow_click 665 143
xdotool type --delay 20 "http://127.0.0.1:9/items"
# A second send, should the first Ctrl+Return be lost, fails the same way.
flow_press "the send to a closed port was not recorded as sent" send_recorded ctrl+Return
# The console stays open (Escape is not its key); the settings close with Escape.
flow_open '^Console' ctrl+alt+c
flow_open '^Impostazioni$' ctrl+comma
flow_close "$opened" Escape
# Import's sheet, then its file dialog.
flow_activate "$main"
xdotool key ctrl+o
flow_wait "no Import sheet after Ctrl+O" flow_alert_shown
flow_close "$(flow_alerts | head -1)" Escape
flow_activate "$main"
# Ctrl+Q: the tip panel, the question about the tab's change and the sheets its default answer
# brings, each answered with Return as it shows, until none follows (a bounded look) or the
# program ends.
xdotool key ctrl+q
flow_wait "neither a panel, a question nor the end after Ctrl+Q" asked_or_ended
for _ in 1 2 3 4; do
    flow_until 10 asked_or_ended || break
    ended && break
    flow_dismiss_alerts
done
# A tab still holding its change would make a polite ending ask again; every missed text is in
# the file already.
if ! ended; then own_signal KILL "$pid"; fi
wait "$pid" 2>/dev/null || true
own_signal TERM "$wm"
echo "flow done"
INNER
chmod +x "$inner"
flow_run "$inner" "$app"

[ -f "$missed" ] || { echo "FAIL: the program recorded nothing (KT_MISSED_TEXTS_FILE unheard)"; exit 1; }
python3 - "$missed" "$here/italian-kept-english.txt" <<'PY'
import sys
kept = set()
for line in open(sys.argv[2], encoding='utf-8'):
    if line.startswith('#') or not line.strip():
        continue
    fields = line.rstrip('\n').split('\t')
    if len(fields) >= 3:
        kept.add((fields[0], fields[1]))
misses = []
for line in open(sys.argv[1], encoding='utf-8'):
    context, _, text = line.rstrip('\n').partition('\t')
    if (context, text) not in kept:
        misses.append((context, text))
if misses:
    print(f"FAIL: {len(misses)} texts in English:")
    for context, text in misses:
        print(f"  [{context}] \"{text}\"")
    sys.exit(1)
print("PASS")
PY
