# Sourced by the tests of the standalone application.
#
# start_private_x starts a virtual X server of the test's own and points DISPLAY at it;
# stop_private_x stops it and waits until it has gone.
# A server of its own keeps a test away from whatever other tests did to a shared one
# (clients left behind, a server that reset or died), and waiting for it to go means the
# next test cannot meet its socket. Xvfb picks a free display number itself (-displayfd)
# and writes it when it accepts connections.
#   start_private_x SCRATCH_FOLDER
start_private_x() {
    local folder=$1
    command -v Xvfb >/dev/null || { echo "Xvfb is missing (scripts/install-deps.sh installs it)"; exit 1; }
    : >"$folder/x-display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
        3>"$folder/x-display" >"$folder/x-log" 2>&1 &
    private_x_pid=$!
    local _
    for _ in $(seq 200); do
        [ -s "$folder/x-display" ] && break
        kill -0 "$private_x_pid" 2>/dev/null || break
        sleep 0.05
    done
    if ! [ -s "$folder/x-display" ]; then
        echo "the virtual X server did not start:"
        cat "$folder/x-log"
        exit 1
    fi
    export DISPLAY=":$(head -n 1 "$folder/x-display")"
    unset XAUTHORITY
}

stop_private_x() {
    [ -n "${private_x_pid:-}" ] || return 0
    kill "$private_x_pid" 2>/dev/null || true
    wait "$private_x_pid" 2>/dev/null || true
    private_x_pid=
}

# Waits up to ten seconds for the process PID to end; fails the test, killing it, when it
# does not, with MESSAGE.
#   wait_until_gone PID MESSAGE
wait_until_gone() {
    local _
    for _ in $(seq 100); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    echo "$2"
    kill -KILL "$1"
    exit 1
}
