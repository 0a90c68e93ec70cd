#!/usr/bin/env bash
# The built kelvortrevix under Xvfb with a window manager, driven by xdotool: with the terms
# accepted the main window opens in English; Ctrl+, opens "Settings" with the language picker
# in focus; typing I chooses Italiano, which stores "AppleLanguages": ["it"]; Tab then Space
# presses "Relaunch Now": the process ends, a new one starts once it has gone, and its settings
# window is "Impostazioni".
# Usage: settings-relaunch.sh <kelvortrevix>
set -euo pipefail
app="$1"
for tool in xvfb-run openbox xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
# A running instance of this user would answer the launch instead (one instance per user).
lock="/run/user/$(id -u)/com.kelvor.kelvortrevix/instance.lock"
if [ -e "$lock" ] && ! flock -n "$lock" true; then
    echo "SKIP: KelvorTrevix is running for this user"
    exit 77
fi

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.config/com.kelvor.kelvortrevix"
cat > "$home/.config/com.kelvor.kelvortrevix/defaults.json" <<'JSON'
{"termsAcceptedVersion": "2026-12-02", "termsAcceptedAt": "2026-12-10T09:00:00Z"}
JSON
inner="$home/inner.sh"
cat > "$inner" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
app="$1"
defaults="$HOME/.config/com.kelvor.kelvortrevix/defaults.json"
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
"$app" >"$HOME/app.log" 2>&1 &
pid=$!
second=""
find_window() {
    local id=""
    for _ in $(seq 1 150); do
        id="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)"
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
    return 1
}
# A process that ended but was not waited for yet counts as gone.
alive() {
    local state
    state="$(ps -o stat= -p "$1" 2>/dev/null || true)"
    [ -n "$state" ] && [[ "$state" != Z* ]]
}
stop_all() {
    kill "$pid" 2>/dev/null || true
    [ -n "$second" ] && kill "$second" 2>/dev/null || true
    kill "$wm" 2>/dev/null || true
}
fail() { echo "FAIL: $*"; cat "$HOME/app.log"; stop_all; exit 1; }
# Without a keyring service the window may say, soon after it opens, that the secrets could
# not be read (in the language it shows); Return closes that alert.
dismiss_problem() {
    local focus name
    focus="$(xdotool getwindowfocus 2>/dev/null || true)"
    name="$(xdotool getwindowname "$focus" 2>/dev/null || true)"
    # An alert's title ends with " — KelvorTrevix" (xdotool's patterns miss the dash).
    if [[ "$name" == *" KelvorTrevix" ]]; then
        xdotool key Return
        sleep 0.5
    fi
}
# Ctrl+, in the main window until the settings window titled $2 shows; prints its id.
open_settings() {
    local id=""
    for _ in 1 2 3; do
        dismiss_problem
        xdotool windowactivate --sync "$1"
        sleep 0.5
        xdotool key ctrl+comma
        for _ in $(seq 1 25); do
            id="$(xdotool search --onlyvisible --name "$2" 2>/dev/null | head -1 || true)"
            [ -n "$id" ] && { echo "$id"; return 0; }
            sleep 0.2
        done
    done
    return 1
}
main="$(find_window '^KelvorTrevix$')" || fail "no main window"
sleep 1
settings="$(open_settings "$main" '^Settings$')" || fail "no settings window"
xdotool windowactivate --sync "$settings"
sleep 0.5
xdotool key I
stored_italian() {
    python3 -c 'import json,sys; sys.exit(0 if json.load(open(sys.argv[1])).get("AppleLanguages") == ["it"] else 1)' "$defaults"
}
for _ in $(seq 1 50); do
    stored_italian && break
    sleep 0.1
done
stored_italian || fail "Italiano was not stored: $(cat "$defaults")"
sleep 0.3
xdotool key Tab space
# The old process ends by itself.
for _ in $(seq 1 100); do
    alive "$pid" || break
    sleep 0.1
done
alive "$pid" && fail "the process did not end for the relaunch"
status=0
wait "$pid" || status=$?
[ "$status" = 0 ] || fail "exit status $status at the relaunch"
# The new process: its main window, then its settings in Italian.
main="$(find_window '^KelvorTrevix$')" || fail "no main window after the relaunch"
second="$(xdotool getwindowpid "$main" 2>/dev/null || true)"
[ -n "$second" ] && [ "$second" != "$pid" ] || fail "no new process"
sleep 1
open_settings "$main" '^Impostazioni$' >/dev/null || fail "the relaunched settings window is not in Italian"
kill -TERM "$second"
for _ in $(seq 1 100); do
    alive "$second" || break
    sleep 0.1
done
kill "$wm" 2>/dev/null || true
echo "PASS"
INNER
chmod +x "$inner"
env -i PATH="$PATH" HOME="$home" LANG=C.UTF-8 xvfb-run -a -s "-screen 0 1600x1000x24" "$inner" "$app"
