#!/usr/bin/env bash
# Save All at quit in the real kelvortrevix under Xvfb, driven by xdotool: two new request tabs
# with URLs typed in, in no collection; Ctrl+Q asks about them, Return (Save All and Quit) brings
# the alert that names the first tab, not a Save sheet; Return dismisses it, and the application
# stays with no other sheet.
# Usage: save-all-quit-whole-flow.sh <kelvortrevix>
set -euo pipefail
app="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/window-flow.sh"
flow_prepare
# The tab strip's report, which flow_new_tab waits on.
flow_env=("KT_REPORT_TAB_STRIP=$home/tab-strip.txt")

inner="$home/inner.sh"
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
source "$FLOW_LIB"
app="$1"
ended() { ! own_alive "$pid"; }
question() { flow_alerts | head -1; }
new_question() { local id; id="$(question)" && [ -n "$id" ] && [ "$id" != "$1" ]; }

flow_start "$app"
flow_dismiss_opening_alert
for n in one two; do
    flow_new_tab
    flow_click 665 143
    xdotool type --delay 5 "http://127.0.0.1/saved-$n"
done
# The keys reach the program in order: the URLs are in before Ctrl+Q.
xdotool key ctrl+q
flow_wait "no quit question" new_question ""
last="$(question)"
xdotool key Return
flow_wait "no alert after Save All" new_question "$last"
sleep 1   # nothing happens: the application does not end
ended && flow_fail "the application ended with tabs in no collection"
alert="$(question)"
flow_activate "$alert"
xdotool key Return
flow_wait "the alert stayed" flow_closed "$alert"
flow_wait "another alert showed after the alert" flow_no_alert
sleep 1   # nothing happens: no sheet follows the alert
flow_no_alert || flow_fail "a sheet followed the alert"
ended && flow_fail "the application ended after the alert"
# Its tabs still hold unsaved changes, so a polite ending would ask again.
own_signal KILL "$pid"
wait "$pid" || true
own_signal TERM "$wm"
echo "PASS"
INNER
chmod +x "$inner"
flow_run "$inner" "$app"
