#!/usr/bin/env bash
# The built kelvortrevix under Xvfb with a window manager, driven by xdotool, on a 1600 × 1000
# screen: after Ctrl+T the main window's title names the new tab once, with the application
# last; Ctrl+, opens "Settings" and Ctrl+Alt+C the console, each wholly on screen and centred
# over the main window; Escape closes the settings.
# Usage: windows-placement.sh <kelvortrevix>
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
# The window $1 lies on the 1600 × 1000 screen, its centre within 40 pixels of the main window's;
# or, with $placement set, says where it is and how that misses.
placed() {
    local id="$1" x y w h mx my mw mh
    read -r x y w h <<<"$(frame "$id")"
    read -r mx my mw mh <<<"$(frame "$main")"
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1600 ] && [ $((y + h)) -le 1000 ] \
        || { placement="is at ${x},${y} ${w}x${h}, not wholly on the screen"; return 1; }
    local dx=$(( (x + w / 2) - (mx + mw / 2) )) dy=$(( (y + h / 2) - (my + mh / 2) ))
    [ "${dx#-}" -le 40 ] && [ "${dy#-}" -le 40 ] \
        || { placement="is at ${x},${y} ${w}x${h}, not centred over the main window at ${mx},${my} ${mw}x${mh}"; return 1; }
}
# The window manager places a window a moment after it shows.
check_placed() {
    flow_until 10 placed "$2" && return 0
    placement=""
    placed "$2" || flow_fail "$1 $placement"
}
titled_new_tab() { [ "$(xdotool getwindowname "$main" 2>/dev/null)" = "Untitled Request — KelvorTrevix" ]; }
flow_start "$app"
flow_dismiss_opening_alert
flow_activate "$main"
xdotool key ctrl+t
# The whole title, compared as text (xdotool's patterns miss the dash).
flow_until 10 titled_new_tab \
    || flow_fail "the title is \"$(xdotool getwindowname "$main" 2>/dev/null)\", not the new tab's name then the application's"

flow_open '^Settings' ctrl+comma
settings="$opened"
check_placed "the settings window" "$settings"
flow_close "$settings" Escape
flow_wait "Escape did not close the settings" flow_gone '^Settings'

flow_open '^Console' ctrl+alt+c
console="$opened"
check_placed "the console" "$console"
if grep -q "QWidget::\|QWindow\|QXcb" "$HOME/app.log"; then flow_fail "Qt warnings"; fi
flow_quit || flow_fail "exit status $? after SIGTERM"
echo "PASS"
INNER
chmod +x "$inner"
flow_run "$inner" "$app"
