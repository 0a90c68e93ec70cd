#!/usr/bin/env bash
# Close Other Tabs in the real kelvortrevix under Xvfb, driven by xdotool: with three request
# tabs holding unsaved changes and a fourth, clean one, the fourth tab's "Close Other Tabs"
# asks about each changed tab in turn through the close alert; "Don't Save" on each closes all
# three, and Ctrl+W then closes the clean one without a question, leaving no tab.
# Usage: close-tabs-whole-flow.sh <kelvortrevix>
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
question() { flow_alerts | head -1; }
new_question() { local id; id="$(question)" && [ -n "$id" ] && [ "$id" != "$1" ]; }

flow_start "$app"
flow_dismiss_opening_alert

# Three new request tabs with a URL typed into each, then a clean one; each new tab is there
# before the click into its URL field.
for n in one two three; do
    flow_new_tab
    flow_click 665 143
    xdotool type --delay 5 "http://127.0.0.1/$n"
done
flow_new_tab
flow_wait "no request tab" sh -c "xdotool getwindowname $main | grep -q '^Untitled Request'"

# The fourth tab's context menu: Close Tab, Close Other Tabs, Duplicate Tab.
flow_click 861 61 3
flow_wait "the tab's menu did not show" flow_menu_shown
xdotool key Down Down Return
last=""
for n in one two three; do
    flow_wait "no close question about tab $n" new_question "$last"
    last="$(question)"
    # Save is the default; Tab moves to Don't Save, Space presses it.
    xdotool key Tab space
done
flow_wait "a close question stayed" flow_no_alert

# Only the clean tab is left: Ctrl+W closes it without a question, and no tab follows it.
xdotool key ctrl+w
flow_wait "a tab is still open after the last one closed" sh -c "! xdotool getwindowname $main | grep -q '^Untitled Request'"
if flow_alert_shown; then flow_fail "a close question after Ctrl+W"; fi
flow_quit || flow_fail "exit status $? after SIGTERM"
echo "PASS"
INNER
chmod +x "$inner"
flow_run "$inner" "$app"
