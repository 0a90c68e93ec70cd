#!/usr/bin/env bash
# The built kelvortrevix under Xvfb with a window manager, driven by xdotool, on a 1600 × 1000
# screen: after Ctrl+T the main window's title names the new tab once, with the application
# last; Ctrl+, opens "Settings" and Ctrl+Alt+C the console, each wholly on screen and centred
# over the main window; Escape closes the settings.
# Usage: windows-placement.sh <kelvortrevix>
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
gone() {
    for _ in $(seq 1 50); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.2
    done
    return 1
}
fail() { echo "FAIL: $*"; cat "$HOME/app.log"; kill "$pid" 2>/dev/null || true; kill "$wm" 2>/dev/null || true; exit 1; }
# Without a keyring service an alert may say the secrets could not be read; Return closes it.
dismiss_problem() {
    local focus name
    focus="$(xdotool getwindowfocus 2>/dev/null || true)"
    name="$(xdotool getwindowname "$focus" 2>/dev/null || true)"
    if [[ "$name" == *" KelvorTrevix" && "$name" != *"Untitled Request"* ]]; then
        xdotool key Return
        sleep 0.5
    fi
}
# The frame of a window (with the window manager's decoration): x y width height.
frame() {
    local x y w h
    eval "$(xdotool getwindowgeometry --shell "$1")"
    x=$X; y=$Y; w=$WIDTH; h=$HEIGHT
    # The decoration's extents, when the window manager tells them.
    local extents left=0 right=0 top=0 bottom=0
    extents="$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')"
    if [ -n "$extents" ]; then
        IFS=, read -r left right top bottom <<<"$extents"
    fi
    echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}
# The window $1 lies on the 1600 × 1000 screen, its centre within 40 pixels of the main window's.
check_placed() {
    local what="$1" id="$2" x y w h mx my mw mh
    read -r x y w h <<<"$(frame "$id")"
    read -r mx my mw mh <<<"$(frame "$main")"
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1600 ] && [ $((y + h)) -le 1000 ] \
        || fail "$what is at ${x},${y} ${w}x${h}, not wholly on the screen"
    local dx=$(( (x + w / 2) - (mx + mw / 2) )) dy=$(( (y + h / 2) - (my + mh / 2) ))
    [ "${dx#-}" -le 40 ] && [ "${dy#-}" -le 40 ] \
        || fail "$what is at ${x},${y} ${w}x${h}, not centred over the main window at ${mx},${my} ${mw}x${mh}"
}
main="$(find_window '^KelvorTrevix$')" || fail "no main window"
sleep 1
dismiss_problem
xdotool windowactivate --sync "$main"
sleep 0.5
xdotool key ctrl+t
# The whole title, compared as text (xdotool's patterns miss the dash).
titled=""
for _ in $(seq 1 50); do
    titled="$(xdotool getwindowname "$main" 2>/dev/null || true)"
    [ "$titled" = "Untitled Request — KelvorTrevix" ] && break
    sleep 0.2
done
[ "$titled" = "Untitled Request — KelvorTrevix" ] || fail "the title is \"$titled\", not the new tab's name then the application's"

settings=""
for _ in 1 2 3; do
    dismiss_problem
    xdotool windowactivate --sync "$main"
    sleep 0.3
    xdotool key ctrl+comma
    settings="$(find_window '^Settings' || true)"
    [ -n "$settings" ] && break
done
[ -n "$settings" ] || fail "no settings window"
sleep 0.5
check_placed "the settings window" "$settings"
xdotool windowactivate --sync "$settings"
sleep 0.3
xdotool key Escape
gone '^Settings' || fail "Escape did not close the settings"

xdotool windowactivate --sync "$main"
sleep 0.3
xdotool key ctrl+alt+c
console="$(find_window '^Console' || true)"
[ -n "$console" ] || fail "no console window"
sleep 0.5
check_placed "the console" "$console"
if grep -q "QWidget::\|QWindow\|QXcb" "$HOME/app.log"; then fail "Qt warnings"; fi
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
kill "$wm" 2>/dev/null || true
[ "$status" = 0 ] || fail "exit status $status after SIGTERM"
echo "PASS"
INNER
chmod +x "$inner"
env -i PATH="$PATH" HOME="$home" LANG=C.UTF-8 xvfb-run -a -s "-screen 0 1600x1000x24" "$inner" "$app"
