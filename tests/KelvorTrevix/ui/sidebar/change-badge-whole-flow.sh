#!/usr/bin/env bash
# The change-count badge of the real kelvortrevix under Xvfb, read from the screen: a team space
# in a git repository opens with two changed request files, so the badge shows 2 over the git
# button; a request duplicated from the outline's menu, with keys, makes the count 3, and the
# badge is still drawn over the git button, not at the sidebar's left edge.
# Usage: change-badge-whole-flow.sh <kelvortrevix>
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

# The team space: a collection of three requests, committed; two of them changed since.
space="$home/team"
shop="$space/collections/Shop"
mkdir -p "$shop"
export HOME="$home" GIT_CONFIG_NOSYSTEM=1
git -C "$home" config --global user.name "Test Person"
git -C "$home" config --global user.email "test@example.invalid"
git -C "$home" config --global init.defaultBranch main
git -C "$space" init -q
printf '{\n  "format" : 1\n}\n' >"$space/kelvortrevix.json"
echo '{"name": "Shop", "id": "shop-collection"}' >"$shop/_collection.json"
for name in Orders Users Carts; do
    lower="$(echo "$name" | tr 'A-Z' 'a-z')"
    echo "{\"name\": \"$name\", \"id\": \"$lower\", \"request\": {\"method\": \"GET\", \"url\": {\"raw\": \"https://shop.example.invalid/$lower\"}}}" \
        >"$shop/$name.json"
done
git -C "$space" add -A
git -C "$space" commit -q -m Start
sed -i 's/shop.example.invalid/shop.example.test/' "$shop/Orders.json" "$shop/Users.json"
spaces="[{\\\"id\\\":\\\"4a8f0c2e-7d1b-4c3a-9e5f-6b2d8c1a0f31\\\",\\\"path\\\":\\\"$space\\\"}]"
cat >"$home/.config/com.kelvor.kelvortrevix/defaults.json" <<JSON
{"termsAcceptedVersion": "2026-12-02", "termsAcceptedAt": "2026-12-10T09:00:00Z",
 "teamSpaces": "$spaces", "currentSpace": "4a8f0c2e-7d1b-4c3a-9e5f-6b2d8c1a0f31"}
JSON
flow_env=(${FLOW_KEEP:+"FLOW_KEEP=$FLOW_KEEP"} GIT_CONFIG_NOSYSTEM=1 "FLOW_FBDIR=$home/fb" "PIXELS=$here/../shell/screen-pixels.py" "SPACE=$space")

inner="$home/inner.sh"
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
source "$FLOW_LIB"
app="$1"

flow_start "$app"
flow_dismiss_opening_alert
# The client area's top left on the screen: xdotool reports the window's position with the
# frame's offset.
x0="$(xwininfo -id "$main" | sed -n 's/.*Absolute upper-left X: *\([0-9-]*\)/\1/p')"
y0="$(xwininfo -id "$main" | sed -n 's/.*Absolute upper-left Y: *\([0-9-]*\)/\1/p')"
# The sidebar's row of section buttons, and the git button at its right end (window points).
row() { echo $((x0)) $((y0 + 100)) $((x0 + 280)) $((y0 + 132)); }
git_from=215
git_to=279
# The columns of the row where the badge's capsule (the light appearance's accent) is drawn.
badge_columns() { python3 "$PIXELS" "$FLOW_FBDIR/Xvfb_screen0" box $(row) 1B3149; }
badge_on_git() {
    local columns first last
    columns="$(badge_columns)"
    [ "$(echo "$columns" | grep -c .)" -ge 6 ] || return 1
    first="$(echo "$columns" | head -1)"
    last="$(echo "$columns" | tail -1)"
    [ "$first" -ge $((x0 + git_from)) ] && [ "$last" -le $((x0 + git_to)) ]
}
# What the badge shows: the row's pixels, digested.
badge_look() { python3 "$PIXELS" "$FLOW_FBDIR/Xvfb_screen0" digest $(row); }
changes() { git -C "$SPACE" status --porcelain | grep -c .; }
flow_explain() {
    echo "badge columns: $(badge_columns | tr '\n' ' ') (the git button: $((x0 + git_from)) to $((x0 + git_to)))"
    echo "changes: $(changes)"
    python3 "$PIXELS" "$FLOW_FBDIR/Xvfb_screen0" png "$HOME/screen.png" && echo "screen: $HOME/screen.png"
    [ -z "${FLOW_KEEP:-}" ] || cp "$HOME/screen.png" "$FLOW_KEEP"
}

# Two changed request files: the badge shows 2 over the git button.
flow_wait "the badge of two changes is not over the git button" badge_on_git
[ "$(changes)" = 2 ] || flow_fail "the space has $(changes) changes at start"
before="$(badge_look)"

# Shop opened with Right; Down selects (and opens) Carts; the row's menu (the Menu key), Down
# four times: Duplicate.
flow_click 55 184
xdotool key Right Down
flow_wait "no tab opened from the outline" sh -c 'xdotool getwindowname "$0" | grep -q Carts' "$main"
xdotool key Menu
# Keys pressed before the menu shows reach the outline under it.
flow_wait "the row's menu did not show" flow_menu_shown
xdotool key Down Down Down Down Return
flow_wait "the duplicate made no third change" sh -c '[ "$(git -C "$SPACE" status --porcelain | grep -c .)" = 3 ]'
changed() { [ "$(badge_look)" != "$before" ]; }
flow_wait "the badge still shows the count of two" changed
flow_wait "the badge of three changes left the git button" badge_on_git
flow_quit || flow_fail "exit status $? after SIGTERM"
echo "PASS"
INNER
chmod +x "$inner"
flow_run "$inner" "$app"
