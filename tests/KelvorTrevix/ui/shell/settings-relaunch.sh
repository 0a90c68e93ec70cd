#!/usr/bin/env bash
# The built kelvortrevix under Xvfb with a window manager, driven by xdotool: with the terms
# accepted the main window opens in English; Ctrl+, opens "Settings" with the language picker
# in focus; typing I chooses Italiano, which stores "AppleLanguages": ["it"]; Tab then Space
# presses "Relaunch Now": the process ends, a new one starts once it has gone, and its settings
# window is "Impostazioni".
# Usage: settings-relaunch.sh <kelvortrevix>
set -euo pipefail
app="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/window-flow.sh"
flow_prepare

inner="$home/inner.sh"
cat > "$inner" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
source "$FLOW_LIB"
app="$1"
defaults="$HOME/.config/com.kelvor.kelvortrevix/defaults.json"
second=""
# A process that ended but was not waited for yet counts as gone.
ended() { ! own_alive "$1"; }
flow_explain() {
    echo "stored: $(cat "$defaults" 2>/dev/null)"
    [ -n "$second" ] && own_signal TERM "$second"
    return 0
}
stored_italian() {
    python3 -c 'import json,sys; sys.exit(0 if json.load(open(sys.argv[1])).get("AppleLanguages") == ["it"] else 1)' "$defaults"
}
# The main window of a process other than the first, kept in $main: a search made while the old
# one closes can fail once, so the window this wait found is the one kept.
relaunched() {
    local id owner
    id="$(flow_main_window)" && owner="$(xdotool getwindowpid "$id" 2>/dev/null)" && [ -n "$owner" ] \
        && [ "$owner" != "$pid" ] && main="$id"
}

flow_start "$app"
# Without a keyring service the window may say, soon after it opens, that the secrets could not
# be read (in the language it shows): answered here, or by flow_open when it comes later.
flow_dismiss_opening_alert
flow_open '^Settings$' ctrl+comma
flow_activate "$opened"
# I picks Italiano however often it is pressed; the Relaunch Now it shows is there in the same
# turn as the choice is stored.
flow_press "Italiano was not stored" stored_italian I
xdotool key Tab space
# The old process ends by itself.
flow_wait "the process did not end for the relaunch" ended "$pid"
status=0
wait "$pid" || status=$?
[ "$status" = 0 ] || flow_fail "exit status $status at the relaunch"
# The new process: its main window, then its settings in Italian.
flow_wait "no main window after the relaunch" relaunched
# Not a child of this script: known from here on by its start time, as its window shows now.
second="$(xdotool getwindowpid "$main")"
own_record "$second"
flow_dismiss_opening_alert
flow_open '^Impostazioni$' ctrl+comma
own_signal TERM "$second"
flow_wait "the relaunched process did not end after SIGTERM" ended "$second"
own_signal TERM "$wm"
echo "PASS"
INNER
chmod +x "$inner"
flow_run "$inner" "$app"
