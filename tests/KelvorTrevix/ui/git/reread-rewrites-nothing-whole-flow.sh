#!/usr/bin/env bash
# Rereads of a team space in the real kelvortrevix under Xvfb (no keyring there): the space's
# committed files hold secret values (an environment's and a collection's); a file written into
# the collection's folder from outside, a checkout of another branch and back, and a pull each
# show in the sidebar; then Ctrl+Q quits with no question and no alert, and git finds nothing
# changed but the outside file: no file the user didn't touch was written.
# Usage: reread-rewrites-nothing-whole-flow.sh <kelvortrevix>
set -euo pipefail
app="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../shell/window-flow.sh"
for tool in python3 git xwininfo; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
flow_prepare
mkdir -p "$home/fb"
export FLOW_FBDIR="$home/fb"

space="$home/team"
shop="$space/collections/Shop"
mkdir -p "$shop" "$space/environments"
export HOME="$home" GIT_CONFIG_NOSYSTEM=1
git -C "$home" config --global user.name "Test Person"
git -C "$home" config --global user.email "test@example.invalid"
git -C "$home" config --global init.defaultBranch main
git init -q --bare "$home/remote.git"
git -C "$space" init -q
printf '{\n  "format" : 1\n}\n' >"$space/kelvortrevix.json"
echo '{"name": "Shop", "id": "shop-collection", "variable": [{"key": "token", "value": "committed-token", "type": "secret"}]}' \
    >"$shop/_collection.json"
request() { echo "{\"name\": \"$1\", \"id\": \"$2\", \"request\": {\"method\": \"GET\", \"url\": {\"raw\": \"https://shop.example.invalid/$2\"}}}"; }
request Orders orders >"$shop/Orders.json"
echo '{"id": "dev", "name": "Dev", "values": [{"key": "host", "value": "dev.example.test", "enabled": true}]}' \
    >"$space/environments/dev.json"
echo '{"id": "staging", "name": "Staging EU", "values": [{"key": "host", "value": "eu.example.test", "enabled": true},
 {"key": "apiKey", "value": "committed-key", "type": "secret", "enabled": true}]}' >"$space/environments/staging.json"
git -C "$space" add -A
git -C "$space" commit -q -m Start
git -C "$space" remote add origin "$home/remote.git"
git -C "$space" push -q -u origin main
git -C "$space" switch -q -c feature
request "Feature only" feature >"$shop/Feature only.json"
git -C "$space" add -A
git -C "$space" commit -q -m Feature
git -C "$space" switch -q main
git clone -q "$home/remote.git" "$home/teammate"
spaces="[{\\\"id\\\":\\\"4a8f0c2e-7d1b-4c3a-9e5f-6b2d8c1a0f31\\\",\\\"path\\\":\\\"$space\\\"}]"
cat >"$home/.config/com.kelvor.kelvortrevix/defaults.json" <<JSON
{"termsAcceptedVersion": "2026-12-02", "termsAcceptedAt": "2026-12-10T09:00:00Z",
 "teamSpaces": "$spaces", "currentSpace": "4a8f0c2e-7d1b-4c3a-9e5f-6b2d8c1a0f31"}
JSON
flow_env=(GIT_CONFIG_NOSYSTEM=1 "FLOW_FBDIR=$home/fb" "PIXELS=$here/../shell/screen-pixels.py" "SPACE=$space")

inner="$home/inner.sh"
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
source "$FLOW_LIB"
app="$1"
ended() { ! [ -e "/proc/$pid" ] || grep -q '^[0-9]* ([^)]*) Z' "/proc/$pid/stat"; }
shop="$SPACE/collections/Shop"

flow_start "$app"
flow_dismiss_opening_alert
x0="$(xwininfo -id "$main" | sed -n 's/.*Absolute upper-left X: *\([0-9-]*\)/\1/p')"
y0="$(xwininfo -id "$main" | sed -n 's/.*Absolute upper-left Y: *\([0-9-]*\)/\1/p')"
# The requests the sidebar's outline shows: its lines with a method label (GET's green). Each
# step waits for the count its change makes, not for any redraw: a reread's rows and git's
# badges on them come in separate paints, and a wait that took the second for the next step's
# change went on before that change was read, and then missed it.
requests_shown() { python3 "$PIXELS" "$FLOW_FBDIR/Xvfb_screen0" bands $((x0)) $((y0 + 140)) $((x0 + 280)) $((y0 + 600)) 1f7a35; }
shows_requests() { [ "$(requests_shown)" = "$1" ]; }
status() { git -C "$SPACE" status --porcelain --untracked-files=all; }
flow_explain() {
    echo "requests shown in the outline: $(requests_shown)"
    echo "git status:"; status
    git -C "$SPACE" diff
    python3 "$PIXELS" "$FLOW_FBDIR/Xvfb_screen0" png "$HOME/screen.png" && echo "screen: $HOME/screen.png"
}

# Shop opened in the outline, so that its request shows.
flow_click 55 184
xdotool key Right
flow_wait "Shop did not open in the outline" shows_requests 1

# Each outside change shows in the outline once the space is reread.
request() { echo "{\"name\": \"$1\", \"id\": \"$2\", \"request\": {\"method\": \"GET\", \"url\": {\"raw\": \"https://shop.example.invalid/$2\"}}}"; }
request "From outside" outside >"$shop/from-outside.json"
flow_wait "the outside file was not read" shows_requests 2
git -C "$SPACE" switch -q feature
flow_wait "the checkout of feature was not read" shows_requests 3
git -C "$SPACE" switch -q main
flow_wait "the checkout of main was not read" shows_requests 2
request "From a teammate" teammate >"$HOME/teammate/collections/Shop/Teammate.json"
git -C "$HOME/teammate" add -A
git -C "$HOME/teammate" commit -q -m "A request"
git -C "$HOME/teammate" push -q
git -C "$SPACE" pull -q --ff-only
flow_wait "the pull was not read" shows_requests 3

# Nothing to save and nothing to tell: the quit asks nothing (the thank-you panel aside).
xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool key ctrl+q
for _ in $(seq 1 100); do
    ended && break
    if window="$(flow_windows '^Thank you for using' | head -1)" && [ -n "$window" ]; then
        xdotool windowactivate --sync "$window" 2>/dev/null || true
        xdotool key Escape
        # Pressed once: the next look finds it still there if the key was lost.
        flow_until 5 flow_closed "$window" || true
    elif flow_alert_shown; then
        flow_fail "an alert showed at the quit: unsaved changes, or the keyring"
    fi
    sleep 0.2   # between looks
done
ended || flow_fail "the application did not end"
wait "$pid" || flow_fail "exit status $?"
kill "$wm" 2>/dev/null || true
[ "$(status)" = "?? collections/Shop/from-outside.json" ] || flow_fail "files were written"
grep -q committed-key "$SPACE/environments/staging.json" || flow_fail "the environment's secret value was emptied"
grep -q committed-token "$shop/_collection.json" || flow_fail "the collection's secret value was emptied"
echo "PASS"
INNER
chmod +x "$inner"
flow_run "$inner" "$app"
