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
for tool in xvfb-run openbox xdotool git; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
# A running instance of this user would answer the launch instead (one instance per user).
lock="/run/user/$(id -u)/com.kelvor.kelvortrevix/instance.lock"
if [ -e "$lock" ] && ! flock -n "$lock" true; then
    echo "SKIP: KelvorTrevix is running for this user"
    exit 77
fi

home="$(mktemp -d)"
served="$(mktemp -d)"
peer_pid=""
cleanup() {
    [ -n "$peer_pid" ] && kill "$peer_pid" 2>/dev/null || true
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
read -r -t 20 base <&"${PEER[0]}" || { echo "FAIL: the git peer did not start"; exit 1; }
url="$base/git/team/api.git"

mkdir -p "$home/.config/com.kelvor.kelvortrevix"
cat > "$home/.config/com.kelvor.kelvortrevix/defaults.json" <<'JSON'
{"termsAcceptedVersion": "2026-12-02", "termsAcceptedAt": "2026-12-10T09:00:00Z"}
JSON
inner="$home/inner.sh"
cat > "$inner" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
app="$1"
url="$2"
defaults="$HOME/.config/com.kelvor.kelvortrevix/defaults.json"
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
"$app" >"$HOME/app.log" 2>&1 &
pid=$!
find_window() {
    local id=""
    for _ in $(seq 1 150); do
        id="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)"
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
    return 1
}
alive() {
    local state
    state="$(ps -o stat= -p "$1" 2>/dev/null || true)"
    [ -n "$state" ] && [[ "$state" != Z* ]]
}
fail() { echo "FAIL: $*"; cat "$HOME/app.log"; kill "$pid" 2>/dev/null || true; kill "$wm" 2>/dev/null || true; exit 1; }
focused_name() { xdotool getwindowname "$(xdotool getwindowfocus 2>/dev/null || true)" 2>/dev/null || true; }
# Without a keyring service the window may say, soon after it opens, that the secrets could
# not be read; Return closes that alert (its title ends with " — KelvorTrevix").
dismiss_problem() {
    if [[ "$(focused_name)" == *" KelvorTrevix" ]]; then
        xdotool key Return
        sleep 0.5
    fi
}
# Waits for the focused window's title to match the pattern $1.
wait_focus() {
    for _ in $(seq 1 150); do
        # shellcheck disable=SC2053
        [[ "$(focused_name)" == $1 ]] && return 0
        sleep 0.2
    done
    return 1
}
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

main="$(find_window '^KelvorTrevix$')" || fail "no main window"
sleep 1
dismiss_problem
xdotool windowactivate --sync "$main"
sleep 0.5
# File ▸ Add Team Space…: Alt walks into the menu bar (the application menu first), Right to File,
# Down opens it; its fifth entry, after New Request Tab, New Connection, New Collection and New
# Environment.
sheet=""
for _ in 1 2 3; do
    dismiss_problem
    xdotool windowactivate --sync "$main"
    sleep 0.3
    xdotool key alt
    sleep 0.3
    xdotool key Right Down
    sleep 0.3
    xdotool key Down Down Down Down Return
    sleep 1
    if wait_focus "Add a Team Space*"; then sheet=yes; break; fi
    xdotool key Escape Escape
done
[ -n "$sheet" ] || fail "no add-space sheet (focus: $(focused_name))"
# The caret is in the address field; Return presses Clone.
xdotool type --delay 20 "$url"
sleep 0.3
xdotool key Return
# git asks for the user name and the password through the askpass program: one sign-in sheet.
wait_focus "Sign in to *" || fail "no sign-in sheet (focus: $(focused_name))"
sleep 0.5
xdotool type --delay 20 "git-user"
xdotool key Tab
xdotool type --delay 20 "git-password"
xdotool key Return
clone="$HOME/Documents/api"
for _ in $(seq 1 150); do
    [ -e "$clone/kelvortrevix.json" ] && stored cloneParent "$HOME/Documents" && break
    sleep 0.2
done
[ -e "$clone/collections/Shop/List.json" ] || fail "nothing cloned into $clone (focus: $(focused_name))"
[ "$(stat -c %a "$HOME/Documents")" = 700 ] || fail "Documents was made with mode $(stat -c %a "$HOME/Documents")"
# "Open Team Space" is the sheet's default button.
wait_focus "Add a Team Space*" || fail "the add-space sheet lost the focus to $(focused_name)"
sleep 0.5
xdotool key Return
for _ in $(seq 1 100); do
    opened "$clone" && break
    sleep 0.2
done
opened "$clone" || fail "the cloned space did not open: $(cat "$defaults")"
kill -TERM "$pid"
for _ in $(seq 1 100); do
    alive "$pid" || break
    sleep 0.1
done
status=0
wait "$pid" || status=$?
kill "$wm" 2>/dev/null || true
[ "$status" = 0 ] || fail "exit status $status after SIGTERM"
if grep -E "QAction::event|QWidget::|QLayout|QObject::" "$HOME/app.log"; then fail "Qt warnings"; fi
echo "PASS"
INNER
chmod +x "$inner"
env -i PATH="$PATH" HOME="$home" LANG=C.UTF-8 xvfb-run -a -s "-screen 0 1600x1000x24" "$inner" "$app" "$url"
