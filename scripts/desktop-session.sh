#!/bin/bash
# Headless X11 desktop for end-to-end tests (Debian 12).
# Starts in order: Xvfb, D-Bus session bus, AT-SPI bus (+registryd), PulseAudio with a null sink
# (+ a non-monitor "mic" source + a FIFO mic), dunst (notifications) and, with TRAY=1, a tray host.
# Every process runs in the background; PIDs are in $RUN/pids ("name pid" per line).
#
#   BASE=dir scripts/desktop-session.sh start   # start everything, write $BASE/run/env.sh
#   . $BASE/run/env.sh                          # in every shell that should use it
#   BASE=dir scripts/desktop-session.sh stop    # kill the recorded PIDs (reverse order)
#
# The packages come from scripts/install-deps.sh.
set -u
BASE=${BASE:-${TMPDIR:-/tmp}/desktop-session}
RUN=$BASE/run
PIDS=$RUN/pids
LOG=$RUN/log

wait_for() {  # wait_for <seconds> <command...>
    local t=$(( $1 * 10 )); shift
    while ! "$@" >/dev/null 2>&1; do t=$((t-1)); [ $t -le 0 ] && return 1; sleep 0.1; done
}
rec() { echo "$1 $2" >> "$PIDS"; }
has_owner() {  # has_owner <--session|--address ADDR> <name>; polls without triggering activation
    local bus=("$1"); [ "$1" = --address ] && { bus+=("$2"); shift; }
    gdbus call "${bus[@]}" --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner "$2" 2>/dev/null | grep -q true
}

start() {
    [ -s "$PIDS" ] && stop
    mkdir -p "$RUN" "$LOG" "$BASE/home/.config" "$BASE/home/.cache" "$BASE/home/.local/share" "$RUN/pulse"
    chmod 700 "$RUN"
    : > "$PIDS"

    # --- 1. Xvfb on the first free display >= 57
    local d
    for d in $(seq 57 99); do
        [ -e /tmp/.X$d-lock ] || [ -e /tmp/.X11-unix/X$d ] || break
    done
    export DISPLAY=:$d
    export XDG_RUNTIME_DIR=$RUN
    # keep $HOME-writers (pulse cookie, xsel.log, dconf, Qt caches) out of /root
    export HOME=$BASE/home XDG_CONFIG_HOME=$BASE/home/.config XDG_CACHE_HOME=$BASE/home/.cache
    export XDG_DATA_HOME=$BASE/home/.local/share
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$RUN/bus
    export PULSE_SERVER=unix:$RUN/pulse/native
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
    export NO_AT_BRIDGE=0

    setsid Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp > "$LOG/xvfb.log" 2>&1 &
    rec xvfb $!
    wait_for 10 xdpyinfo || { echo "Xvfb failed"; cat "$LOG/xvfb.log"; exit 1; }

    # --- 2. D-Bus session bus
    setsid dbus-daemon --session --nofork --address="$DBUS_SESSION_BUS_ADDRESS" > "$LOG/dbus.log" 2>&1 &
    rec dbus $!
    wait_for 10 gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.GetId || { echo "dbus failed"; exit 1; }
    # services that dbus activates (registryd, ...) need these
    dbus-update-activation-environment DISPLAY XDG_RUNTIME_DIR HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME \
        PULSE_SERVER QT_LINUX_ACCESSIBILITY_ALWAYS_ON QT_ACCESSIBILITY

    # --- 3. AT-SPI accessibility bus (its own dbus-daemon is a child of the launcher)
    setsid /usr/libexec/at-spi-bus-launcher --launch-immediately --a11y=1 > "$LOG/atspi.log" 2>&1 &
    rec at-spi-bus-launcher $!
    wait_for 10 has_owner --session org.a11y.Bus || { echo "a11y bus failed"; exit 1; }
    local a11y
    a11y=$(gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
        --method org.a11y.Bus.GetAddress | sed "s/^('\(.*\)',)$/\1/")
    # start at-spi2-registryd ourselves (instead of D-Bus activation) so its PID is known
    AT_SPI_BUS_ADDRESS=$a11y setsid /usr/libexec/at-spi2-registryd > "$LOG/registryd.log" 2>&1 &
    rec at-spi2-registryd $!
    wait_for 10 has_owner --address "$a11y" org.a11y.atspi.Registry || { echo "registryd failed"; exit 1; }

    # --- 4. PulseAudio (user mode as root) with null sink; default source = remapped monitor
    cat > "$RUN/pulse.pa" <<EOF
load-module module-native-protocol-unix auth-anonymous=1 socket=$RUN/pulse/native
load-module module-null-sink sink_name=test_sink rate=16000 sink_properties=device.description=TestSink
load-module module-remap-source master=test_sink.monitor source_name=test_mic channels=1 channel_map=mono source_properties=device.description=TestMic
load-module module-pipe-source source_name=pipe_mic file=$RUN/mic.fifo format=s16le rate=16000 channels=1 source_properties=device.description=PipeMic
load-module module-always-sink
set-default-sink test_sink
set-default-source test_mic
EOF
    setsid pulseaudio -n -F "$RUN/pulse.pa" --daemonize=no --exit-idle-time=-1 --system=false \
        --disallow-exit --log-target=stderr > "$LOG/pulse.log" 2>&1 &
    rec pulseaudio $!
    wait_for 10 pactl info || { echo "pulseaudio failed"; cat "$LOG/pulse.log"; exit 1; }

    # --- 5. Notification daemon (dunst needs an X display; Xvfb is enough). Tests count what its
    # history holds, so it keeps every notification of the session, not its default newest 20.
    printf '[global]\n    history_length = 100000\n' > "$RUN/dunstrc"
    setsid dunst -config "$RUN/dunstrc" > "$LOG/dunst.log" 2>&1 &
    rec dunst $!
    wait_for 10 has_owner --session org.freedesktop.Notifications || { echo "dunst failed"; exit 1; }

    # --- 6. Optional tray host (the system-tray protocol on Xvfb)
    if [ "${TRAY:-0}" = 1 ]; then
        setsid trayer --edge top --align right --widthtype pixel --width 120 --height 32 \
            --SetDockType true --transparent false > "$LOG/trayer.log" 2>&1 &
        rec trayer $!
        wait_for 10 sh -c 'xprop -root _NET_SUPPORTED >/dev/null; xdotool search --class trayer' || echo "trayer did not show"
    fi

    cat > "$RUN/env.sh" <<EOF
export DISPLAY=$DISPLAY
export XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR
export HOME=$HOME XDG_CONFIG_HOME=$XDG_CONFIG_HOME XDG_CACHE_HOME=$XDG_CACHE_HOME XDG_DATA_HOME=$XDG_DATA_HOME
export DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS
# NOT AT_SPI_BUS_ADDRESS: Qt 6.4 apps then fail to register on the a11y bus (GTK is fine)
export A11Y_BUS_ADDRESS=$a11y
export PULSE_SERVER=$PULSE_SERVER
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
EOF
    echo "env: . $RUN/env.sh"
}

stop() {
    [ -f "$PIDS" ] || { echo "nothing recorded"; return; }
    tac "$PIDS" | while read -r name pid; do
        if kill -0 "$pid" 2>/dev/null; then kill "$pid" && echo "stopped $name ($pid)"; fi
    done
    rm -f "$PIDS"
    # Xvfb leaves its lock behind when killed hard; a later start then picks the next display.
}

case "${1:-start}" in
    start) start ;;
    stop) stop ;;
    *) echo "usage: $0 start|stop"; exit 2 ;;
esac
