#!/usr/bin/env bash
# The built kelvortrevix under Xvfb with a window manager, driven by xdotool: an empty HOME shows
# only the terms window; ticking both boxes and pressing Return accepts, records the terms
# version and opens the main window at 1320 × 840; SIGTERM then ends the process with 0.
# Usage: whole-flow.sh <kelvortrevix>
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
# Waits for a visible window whose title is exactly $1 and prints its id. A window closing while
# xdotool looks makes one search fail (BadWindow), so each search is tried again.
find_window() {
    local id=""
    for _ in $(seq 1 100); do
        id="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)"
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
    return 1
}
fail() { echo "FAIL: $*"; cat "$HOME/app.log"; kill "$pid" 2>/dev/null || true; kill "$wm" 2>/dev/null || true; exit 1; }
terms="$(find_window '^Terms of Use$')" || fail "no terms window"
if xdotool search --onlyvisible --name '^KelvorTrevix$' >/dev/null 2>&1; then fail "a main window before acceptance"; fi
xdotool windowactivate --sync "$terms"
sleep 0.5
xdotool key --window "$terms" space Tab space Return
main="$(find_window '^KelvorTrevix$')" || fail "no main window after Accept"
geometry="$(xdotool getwindowgeometry "$main" | sed -n 's/.*Geometry: //p')"
[ "$geometry" = "1320x840" ] || fail "main window is $geometry"
grep -q '"termsAcceptedVersion" *: *"2026-12-02"' "$HOME/.config/com.kelvor.kelvortrevix/defaults.json" || fail "no acceptance record"
grep -q '"termsAcceptedAt"' "$HOME/.config/com.kelvor.kelvortrevix/defaults.json" || fail "no acceptance date"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
kill "$wm" 2>/dev/null || true
[ "$status" = 0 ] || fail "exit status $status after SIGTERM"
echo "PASS"
INNER
chmod +x "$inner"
env -i PATH="$PATH" HOME="$home" LANG=C.UTF-8 xvfb-run -a -s "-screen 0 1600x1000x24" "$inner" "$app"
