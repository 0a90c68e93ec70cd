#!/usr/bin/env bash
# Installs every Debian package the project needs (listed in scripts/packages.d/*.txt)
# and the npm test peers. Safe to run again; runs as root or through sudo.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

mapfile -t wanted < <(cat "$here"/packages.d/*.txt | sed -e 's/#.*//' -e 's/[[:space:]]//g' | grep -v '^$' | sort -u)

missing=()
for pkg in "${wanted[@]}"; do
    # Node.js may come from elsewhere on the machine; a working node and npm are enough.
    if { [ "$pkg" = nodejs ] || [ "$pkg" = npm ]; } && command -v node >/dev/null && command -v npm >/dev/null; then
        continue
    fi
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$pkg")
    fi
done

if [ "${#missing[@]}" -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    # The tests start their own sshd on a free port; Debian's ssh service (init script and
    # systemd unit) stays off while this marker file exists, also when the package installs.
    "${sudo_cmd[@]}" mkdir -p /etc/ssh
    "${sudo_cmd[@]}" touch /etc/ssh/sshd_not_to_be_run
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ -f "$root/tests/peers/package-lock.json" ]; then
    lock_sum="$(sha256sum "$root/tests/peers/package-lock.json" | cut -d' ' -f1)"
    stamp="$root/tests/peers/node_modules/.kt-lock-sum"
    if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$lock_sum" ]; then
        (cd "$root/tests/peers" && npm ci --no-audit --no-fund)
        echo "$lock_sum" > "$stamp"
    fi
fi
