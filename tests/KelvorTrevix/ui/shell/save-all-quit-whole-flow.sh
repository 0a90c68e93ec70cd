#!/usr/bin/env bash
# Save All at quit in the real kelvortrevix under Xvfb, driven by xdotool: two new request tabs
# with URLs typed in; Ctrl+Q asks about them, Return (Save All and Quit) brings the Save sheet
# for the first, then for the second; Return in each saves it, and the application ends with
# both requests on disk.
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
space="$HOME/.local/share/com.kelvor.kelvortrevix/Personal"

flow_start "$app"
flow_dismiss_opening_alert
for n in one two; do
    flow_new_tab
    flow_click 665 143
    xdotool type --delay 5 "http://127.0.0.1/saved-$n"
done
sleep 0.5
xdotool key ctrl+q
flow_wait "no quit question" new_question ""
last="$(question)"
xdotool key Return
for n in one two; do
    flow_wait "no Save sheet for tab $n" new_question "$last"
    last="$(question)"
    ended && flow_fail "the application ended before tab $n was saved"
    xdotool key Return
done
flow_wait "the application did not end once both tabs were saved" ended
wait "$pid" || flow_fail "exit status $?"
own_signal TERM "$wm"
for n in one two; do
    grep -rq "127.0.0.1/saved-$n" "$space" || flow_fail "the request of tab $n is not on disk: $(ls -R "$space")"
done
echo "PASS"
INNER
chmod +x "$inner"
flow_run "$inner" "$app"
