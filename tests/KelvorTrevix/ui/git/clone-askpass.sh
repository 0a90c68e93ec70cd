#!/usr/bin/env bash
# The built kelvortrevix, run from the build tree under Xvfb with a window manager and driven by
# xdotool, on a new account (an empty HOME with no Documents folder): File ▸ Add Team Space…,
# the address of a team space served over git's HTTP protocol on loopback behind a password,
# Return to clone; git asks through the askpass program beside the binary, the sign-in sheet
# takes the user name and password, and Return on "Open Team Space" opens the cloned space.
# Usage: clone-askpass.sh <kelvortrevix> <kt_git_http_peer>
set -euo pipefail
app="$1"
peer="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../shell/window-flow.sh"
command -v git >/dev/null || { echo "SKIP: git is not installed"; exit 77; }
flow_prepare
served="$(mktemp -d)"
peer_pid=""
cleanup() {
    [ -n "$peer_pid" ] && own_signal TERM "$peer_pid"
    [ -n "$peer_pid" ] && wait "$peer_pid" 2>/dev/null || true
    rm -rf "$home" "$served"
}
trap cleanup EXIT

# The team's space: one collection with one request, pushed to a bare repository that the peer
# serves as /git/team/api.git.
export GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null
work="$served/work"
mkdir -p "$work/collections/Shop" "$served/team"
printf '{\n  "format" : 1\n}\n' > "$work/kelvortrevix.json"
printf '{"name": "Shop", "id": "shop-collection"}\n' > "$work/collections/Shop/_collection.json"
printf '{"name": "List", "id": "shop-list", "request": {"method": "GET", "url": {"raw": "https://shop.example/items"}}}\n' \
    > "$work/collections/Shop/List.json"
git -C "$work" init -q -b main
git -C "$work" -c user.name=Teammate -c user.email=teammate@example.invalid add -A
git -C "$work" -c user.name=Teammate -c user.email=teammate@example.invalid commit -q -m Start
git init -q --bare -b main "$served/team/api.git"
git -C "$work" push -q "$served/team/api.git" main
unset GIT_CONFIG_NOSYSTEM GIT_CONFIG_GLOBAL

# The peer prints its address, then serves until it is stopped.
coproc PEER { exec "$peer" "$served"; }
peer_pid=$PEER_PID
own_record "$peer_pid"
read -r -t 20 base <&"${PEER[0]}" || { echo "FAIL: the git peer did not start"; exit 1; }
url="$base/git/team/api.git"

inner="$home/inner.sh"
cat > "$inner" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
source "$FLOW_LIB"
app="$1"
url="$2"
defaults="$HOME/.config/com.kelvor.kelvortrevix/defaults.json"
focused_name() { flow_focused_name; }
# Waits for the focused window's title to match the pattern $1.
wait_focus() { flow_until 30 flow_focus_is "$1"; }
cloned() { [ -e "$clone/kelvortrevix.json" ] && stored cloneParent "$HOME/Documents"; }
stored() {
    python3 - "$defaults" "$1" "$2" <<'PY'
import json, sys
try:
    value = json.load(open(sys.argv[1])).get(sys.argv[2])
except (OSError, ValueError):
    sys.exit(1)
sys.exit(0 if value == sys.argv[3] else 1)
PY
}
# The current space is the team space kept for the folder $1.
opened() {
    python3 - "$defaults" "$1" <<'PY'
import json, sys
try:
    stored = json.load(open(sys.argv[1]))
    spaces = json.loads(stored.get("teamSpaces", "[]"))
except (OSError, ValueError):
    sys.exit(1)
sys.exit(0 if any(s.get("path") == sys.argv[2] and s.get("id") == stored.get("currentSpace") for s in spaces) else 1)
PY
}

flow_start "$app"
flow_dismiss_opening_alert
# File ▸ Add Team Space…: Alt walks into the menu bar (the application menu first), Right to File,
# Down opens it; its fifth entry, after New Request Tab, New Connection, New Collection and New
# Environment.
sheet=""
for _ in 1 2 3; do
    # Without a keyring service an alert may say the secrets could not be read; it would take
    # the keys.
    flow_dismiss_alerts
    flow_activate "$main"
    xdotool key alt
    xdotool key Right Down
    # Keys pressed before the menu shows reach the window under it.
    if flow_until 10 flow_menu_shown; then
        xdotool key Down Down Down Down Return
        if wait_focus "Add a Team Space*"; then sheet=yes; break; fi
    fi
    xdotool key Escape Escape
done
[ -n "$sheet" ] || flow_fail "no add-space sheet (focus: $(focused_name))"
# The caret is in the address field; Return presses Clone.
xdotool type --delay 20 "$url"
xdotool key Return
# git asks for the user name and the password through the askpass program: one sign-in sheet.
wait_focus "Sign in to *" || flow_fail "no sign-in sheet (focus: $(focused_name))"
xdotool type --delay 20 "git-user"
xdotool key Tab
xdotool type --delay 20 "git-password"
xdotool key Return
clone="$HOME/Documents/api"
flow_until 30 cloned || true
[ -e "$clone/collections/Shop/List.json" ] || flow_fail "nothing cloned into $clone (focus: $(focused_name))"
[ "$(stat -c %a "$HOME/Documents")" = 700 ] || flow_fail "Documents was made with mode $(stat -c %a "$HOME/Documents")"
# "Open Team Space" is the sheet's default button.
wait_focus "Add a Team Space*" || flow_fail "the add-space sheet lost the focus to $(focused_name)"
# The sheet may take a moment after the clone to make Open its default: Return is pressed again
# while the space has not opened.
opened_clone() { opened "$clone"; }
flow_explain() { echo "stored: $(cat "$defaults" 2>/dev/null)"; }
flow_press "the cloned space did not open after Return on the add-space sheet" opened_clone Return
flow_quit || flow_fail "exit status $? after SIGTERM"
if grep -E "QAction::event|QWidget::|QLayout|QObject::" "$HOME/app.log"; then flow_fail "Qt warnings"; fi
echo "PASS"
INNER
chmod +x "$inner"
flow_run "$inner" "$app" "$url"
