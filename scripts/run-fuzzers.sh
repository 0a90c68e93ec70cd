#!/usr/bin/env bash
# Runs every fuzz_* binary in the given folder for its time (fuzz/<name>/seconds, else 60 s),
# several at once, starting from its committed seed corpus. Fails when any finds a crash.
# KT_FUZZ_SECONDS, when set, gives every fuzzer that time instead (a quick check that each starts).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$1"
shopt -s nullglob
fuzzers=("$dir"/fuzz_*)
if [ "${#fuzzers[@]}" -eq 0 ]; then
    echo "no fuzzers built"
    exit 0
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
pids=()
names=()
for bin in "${fuzzers[@]}"; do
    name="$(basename "$bin")"
    seconds=60
    [ -f "$root/fuzz/$name/seconds" ] && seconds="$(cat "$root/fuzz/$name/seconds")"
    seconds="${KT_FUZZ_SECONDS:-$seconds}"
    mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
    [ -d "$root/fuzz/corpus/$name" ] && cp -r "$root/fuzz/corpus/$name/." "$work/$name/corpus/"
    "$bin" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=10 \
        -artifact_prefix="$work/$name/artifacts/" "$work/$name/corpus" >"$work/$name/log" 2>&1 &
    pids+=($!)
    names+=("$name")
done
failed=0
for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
        echo "fuzz: ${names[$i]} ok ($(grep -c . "$work/${names[$i]}/log") log lines)"
    else
        echo "fuzz: ${names[$i]} FAILED"
        tail -n 60 "$work/${names[$i]}/log"
        failed=1
    fi
done
exit "$failed"
