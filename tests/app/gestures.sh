#!/usr/bin/env bash
# Drags the Depth knob of the standalone application with a real pointer (xdotool on a
# virtual X server), then double-clicks it, and reads the value the application saved
# on quitting each time: the drag must move Depth from 50 % to 70 %, the double click
# must return it to 50 %.
# Usage: gestures.sh PATH_TO_APPLICATION
set -u
app=$1

command -v xdotool >/dev/null || { echo "xdotool is missing (scripts/install-deps.sh installs it)"; exit 1; }

scratch=$(mktemp -d)
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
trap 'stop_private_x; rm -rf "$scratch"' EXIT
start_private_x "$scratch"
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/.config"
settings="$scratch/.config/Tess Modulation.settings"

# The Depth knob's centre in the editor at 100 %: the 26 px strip, the 190 px screen, the
# 48 px header, one 126 px row and the 18 px label down; the 190 px left panel across.
knob_x=$((190 + 52))
knob_y=$((26 + 190 + 48 + 126 + 18 + 52))

# Starts the application, waits for its window and sets x and y to the knob's centre on
# the screen. The editor fills the bottom of the window inside a 1 px border; the close
# button is the last one in the 26 px title bar at the top.
start() {
    "$app" >"$scratch/out" 2>"$scratch/err" &
    pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --name "Tess Modulation" | head -n 1)
    [ -n "$window" ] || { echo "no window"; cat "$scratch/out" "$scratch/err" "$scratch/x-log"; kill -KILL "$pid"; exit 1; }
    sleep 1 # the first paint and the audio devices
    eval "$(xdotool getwindowgeometry --shell "$window")"
    x=$((X + (WIDTH - 780) / 2 + knob_x))
    y=$((Y + HEIGHT - 1 - 650 + knob_y))
    close_x=$((X + WIDTH - 18))
    close_y=$((Y + 14))
}

# Quits through the window's close button, on which the application saves its state.
quit() {
    xdotool mousemove "$close_x" "$close_y" click 1
    wait_until_gone "$pid" "the application did not quit"
}

# The saved Depth. JUCE keeps the state block in its own base-64 form, "size.digits", six
# bits per digit, lowest bit first; after its 8-byte header the block is the parameter
# tree in XML.
saved_depth() {
    python3 - "$settings" <<'EOF'
import re, sys
text = open(sys.argv[1]).read()
size, digits = re.search(r'name="filterState" val="(\d+)\.([^"]*)"', text).groups()
table = '.ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+'
state, bit = bytearray(int(size)), 0
for digit in digits:
    value = table.index(digit)
    for k in range(6):
        if bit < 8 * len(state) and (value >> k) & 1:
            state[bit >> 3] |= 1 << (bit & 7)
        bit += 1
match = re.search(rb'id="depth" value="([^"]*)"', bytes(state))
print(float(match.group(1)) if match else 'none')
EOF
}

start
xdotool mousemove "$x" "$y" mousedown 1
for step in $(seq 1 10); do
    xdotool mousemove "$x" $((y - 5 * step))
    sleep 0.05
done
xdotool mouseup 1
sleep 0.3
quit
after_drag=$(saved_depth)

start
xdotool mousemove "$x" "$y" click --repeat 2 --delay 100 1
sleep 0.3
quit
after_double_click=$(saved_depth)

echo "Depth after a 50 px drag: $after_drag, after a double click: $after_double_click"
[ "$after_drag" = "70.0" ] && [ "$after_double_click" = "50.0" ]
