#!/usr/bin/env bash
# The tip panel of a quit in the real kelvortrevix under Xvfb, driven by xdotool: Ctrl+Q shows
# it; the main window behind takes no keys (Ctrl+T opens no tab); a second launch leaves the
# panel in front; Return is Not Now: the application ends at once and the tip page was not
# opened (no version stored for it).
# Usage: tip-panel-whole-flow.sh <kelvortrevix>
set -euo pipefail
app="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/window-flow.sh"
flow_prepare

inner="$home/inner.sh"
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
source "$FLOW_LIB"
app="$1"
ended() { ! own_alive "$pid"; }

flow_start "$app"
flow_dismiss_opening_alert
xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool key ctrl+q
flow_wait "no tip panel after Ctrl+Q" flow_alert_shown
panel="$(flow_alerts | head -1)"

# The main window takes no keys behind the panel.
xdotool mousemove --window "$main" 700 400 click 1
xdotool key --window "$main" ctrl+t
xdotool key ctrl+t
sleep 1   # nothing happens: no tab opens behind the panel (looked at again after the second launch)
tab_behind() { xdotool getwindowname "$main" | grep -q '^Untitled Request'; }
if tab_behind; then flow_fail "a tab opened behind the tip panel"; fi

# A second launch brings the application forward with the panel in front.
timeout 20 "$app" >"$HOME/second.log" 2>&1 || flow_fail "the second launch failed: $(cat "$HOME/second.log")"
flow_wait "the tip panel is not in front after a second launch" sh -c "[ \"\$(xdotool getactivewindow)\" = $panel ]"
if tab_behind; then flow_fail "a tab opened behind the tip panel"; fi

# Return is Not Now: the quit goes on without the browser.
xdotool key Return
flow_wait "the application did not end after Not Now" ended
wait "$pid" || flow_fail "exit status $?"
own_signal TERM "$wm"
if grep -q tipPageOpenedVersion "$HOME/.config/com.kelvor.kelvortrevix/defaults.json"; then
    flow_fail "Return opened the tip page"
fi
echo "PASS"
INNER
chmod +x "$inner"
flow_run "$inner" "$app"
