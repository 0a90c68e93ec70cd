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
# Opens a window with the keys, then closes it with Escape.
visit() {
    flow_open "$@"
    flow_activate "$opened"
    sleep 0.5
    xdotool key Escape
    sleep 0.3
}

flow_launch "$app"
flow_wait "no terms window" any_window
[ "$(xdotool getwindowname "$terms")" = "Condizioni d’uso" ] || [ -n "$(flow_windows '^Condizioni')" ] \
    || flow_fail "the terms window is titled \"$(xdotool getwindowname "$terms")\""
flow_activate "$terms"
sleep 0.5
xdotool key --window "$terms" space Tab space Return
flow_wait "no main window after Accept" main_shown
flow_dismiss_opening_alert
flow_activate "$main"
# A request tab, sent to a port nobody listens on: the failure and its advice.
xdotool key ctrl+t
sleep 1
xdotool type --delay 20 "http://127.0.0.1:9/items"
xdotool key ctrl+Return
sleep 2
visit '^Console' ctrl+alt+c
visit '^Impostazioni$' ctrl+comma
flow_activate "$main"
# Import's sheet, then its file dialog.
xdotool key ctrl+o
sleep 1
xdotool key Escape
sleep 0.5
flow_activate "$main"
xdotool key ctrl+q
sleep 2
flow_dismiss_alerts
sleep 1
# Ctrl+Q has most likely ended it already.
flow_quit || true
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
