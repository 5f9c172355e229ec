#!/usr/bin/env bash
# Starts the stand-alone program on the current X display with no audio hardware and checks
# that it shows its window and keeps running.
set -u
program=$1
shot=${2:-}

# A data folder of its own: the program's state files go there, not into the user's.
data=$(mktemp -d)
log="$data/standalone.log"
trap 'rm -rf "$data"' EXIT

XDG_DATA_HOME="$data" "$program" >"$log" 2>&1 &
pid=$!

found=""
for _ in $(seq 1 40); do
    sleep 0.5
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "stand-alone program exited early"; cat "$log"; exit 1
    fi
    if xwininfo -root -tree | grep -q '"Korvane Limiter"'; then
        found=yes; break
    fi
done

sleep 1
[ -n "$shot" ] && command -v import >/dev/null && import -window root "$shot" 2>/dev/null

alive=no
sleep 2
kill -0 "$pid" 2>/dev/null && alive=yes
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

if [ -z "$found" ]; then echo "no window titled Korvane Limiter appeared"; exit 1; fi
if [ "$alive" != yes ]; then echo "stand-alone program died after showing its window"; exit 1; fi
if [ ! -f "$data/Korvane/product/KORVANE_LIMITER/state/window_state.xml" ]; then
    echo "the program did not save its window state on exit"; cat "$log"; exit 1
fi
echo "stand-alone window shown"
