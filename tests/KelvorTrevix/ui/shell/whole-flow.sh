#!/usr/bin/env bash
# The built kelvortrevix under Xvfb with a window manager, driven by xdotool: an empty HOME shows
# only the terms window; ticking both boxes and pressing Return accepts, records the terms
# version and opens the main window at 1320 × 840, titled with the application's name while no
# tab is open; SIGTERM then ends the process with 0.
# Usage: whole-flow.sh <kelvortrevix>
set -euo pipefail
app="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/window-flow.sh"
flow_prepare new

inner="$home/inner.sh"
cat > "$inner" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
source "$FLOW_LIB"
app="$1"
defaults="$HOME/.config/com.kelvor.kelvortrevix/defaults.json"
terms_window() { flow_windows '^Terms of Use$' | head -1; }
# The main window: the app's widest window once it is not the terms window. Sets $main: a search
# made while the terms window closes can fail once, so the window this wait found is kept.
main_shown() { local id; id="$(flow_main_window)" && [ -n "$id" ] && [ "$id" != "$terms" ] && main="$id"; }

flow_launch "$app"
flow_wait "no terms window" terms_window
terms="$(terms_window)"
sleep 0.5   # nothing happens: no main window follows the terms window's show
if main_shown; then flow_fail "a main window before acceptance"; fi
flow_activate "$terms"
xdotool key --window "$terms" space Tab space || flow_fail "the keys never reached the terms window"
# Return accepts, and the window closes on the key's press: its release can then find the window
# gone (BadWindow). Whether it arrived is what follows: the main window.
xdotool key --window "$terms" Return 2>/dev/null || true
flow_wait "no main window after Accept" main_shown
geometry="$(xdotool getwindowgeometry "$main" | sed -n 's/.*Geometry: //p')"
[ "$geometry" = "1320x840" ] || flow_fail "main window is $geometry"
name="$(xdotool getwindowname "$main")"
[ "$name" = "KelvorTrevix" ] || flow_fail "the main window without a tab is titled \"$name\""
grep -q '"termsAcceptedVersion" *: *"2026-12-02"' "$defaults" || flow_fail "no acceptance record"
grep -q '"termsAcceptedAt"' "$defaults" || flow_fail "no acceptance date"
flow_quit || flow_fail "exit status $? after SIGTERM"
echo "PASS"
INNER
chmod +x "$inner"
flow_run "$inner" "$app"
