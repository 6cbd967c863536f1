#!/usr/bin/env python3
"""Start-up and idle costs of the app, run inside a desktop with a tray host.

    startup-bench.py <parlova binary> [--runs N] [--idle-seconds S]

Start-up: from just before the process is started until both the hotkey is registered (its
"[HotkeyManager] Registered hotkey: ..." line on standard output) and the tray icon is on screen
(a visible icon-sized window of the process); the median of the runs.
Idle: one more start; once it has settled, CPU time (utime + stime of /proc/<pid>/stat) and
context switches of every thread (/proc/<pid>/task/*/status) over the idle span, and the resident
memory (VmRSS) at its end. The user has completed onboarding and has no model.
"""

import argparse
import json
import os
import select
import signal
import statistics
import subprocess
import sys
import tempfile
import time

REGISTERED = "[HotkeyManager] Registered hotkey: "
TIMEOUT_S = 20.0
SETTLE_S = 5.0


def make_home(root):
    env = dict(os.environ)
    env.update({
        "HOME": root,
        "XDG_CONFIG_HOME": os.path.join(root, ".config"),
        "XDG_DATA_HOME": os.path.join(root, ".local/share"),
        "XDG_CACHE_HOME": os.path.join(root, ".cache"),
    })
    os.makedirs(os.path.join(root, ".config/Parlova"), exist_ok=True)
    with open(os.path.join(root, ".config/Parlova/settings.json"), "w") as f:
        json.dump({"parlova.hasCompletedOnboarding": {"bool": True}}, f)
    return env


def tray_icon_shown(pid):
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "^Parlova$"],
                         capture_output=True, text=True).stdout.split()
    for window in ids:
        shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                               capture_output=True, text=True).stdout
        values = dict(line.split("=", 1) for line in shell.splitlines() if "=" in line)
        if "WIDTH" in values and int(values["WIDTH"]) <= 64 and int(values["HEIGHT"]) <= 64:
            return True
    return False


def start(binary, env):
    """Starts the app; returns the process, the ms until hotkey and icon are both there, until the
    hotkey is registered and until the icon is shown."""
    t0 = time.monotonic()
    app = subprocess.Popen([binary], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    os.set_blocking(app.stdout.fileno(), False)
    buffered = b""
    registered_at = icon_at = None
    while registered_at is None or icon_at is None:
        if time.monotonic() - t0 > TIMEOUT_S or app.poll() is not None:
            stop(app)
            raise RuntimeError("the app did not register its hotkey and show its icon: "
                               + buffered.decode(errors="replace"))
        if registered_at is None:
            select.select([app.stdout], [], [], 0.002)
            chunk = app.stdout.read() or b""
            buffered += chunk
            if REGISTERED.encode() in buffered:
                registered_at = time.monotonic()
        if icon_at is None and tray_icon_shown(app.pid):
            icon_at = time.monotonic()
    return app, (max(registered_at, icon_at) - t0) * 1000.0, (registered_at - t0) * 1000.0, (icon_at - t0) * 1000.0


def stop(app):
    if app.poll() is None:
        app.send_signal(signal.SIGTERM)
        try:
            app.wait(10)
        except subprocess.TimeoutExpired:
            app.kill()
            app.wait()


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def thread_switches(pid):
    """{thread name (tid): voluntary + involuntary context switches} of every thread."""
    counts = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                status = dict(line.split(":", 1) for line in f if ":" in line)
        except FileNotFoundError:
            continue
        name = f"{status['Name'].strip()} ({tid})"
        counts[name] = int(status["voluntary_ctxt_switches"]) + int(status["nonvoluntary_ctxt_switches"])
    return counts


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--idle-seconds", type=float, default=60.0)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="parlova-bench-") as root:
        env = make_home(root)

        times, hotkey_times, icon_times = [], [], []
        for _ in range(args.runs):
            app, ms, hotkey_ms, icon_ms = start(args.binary, env)
            times.append(ms)
            hotkey_times.append(hotkey_ms)
            icon_times.append(icon_ms)
            stop(app)

        app, *_ = start(args.binary, env)
        try:
            time.sleep(SETTLE_S)
            ticks_before = cpu_ticks(app.pid)
            switches_before = thread_switches(app.pid)
            time.sleep(args.idle_seconds)
            ticks = cpu_ticks(app.pid) - ticks_before
            switches_after = thread_switches(app.pid)
            rss = rss_mb(app.pid)
        finally:
            stop(app)

    cpu_percent = ticks / os.sysconf("SC_CLK_TCK") / args.idle_seconds * 100.0
    woken = {name: count - switches_before.get(name, 0) for name, count in switches_after.items()}
    print("startup runs ms: " + " ".join(f"{t:.0f}" for t in times))
    print(f"startup min/max ms: {min(times):.0f}/{max(times):.0f}")
    print(f"startup to hotkey registered, median ms: {statistics.median(hotkey_times):.0f}")
    print(f"startup to tray icon shown, median ms: {statistics.median(icon_times):.0f}")
    for name, count in sorted(woken.items(), key=lambda item: -item[1]):
        if count:
            print(f"idle wake-ups of {name}: {count}")
    print(f"idle wake-ups over {args.idle_seconds:.0f} s: {sum(woken.values())} in {len(woken)} threads")
    print(f"idle cpu %: {cpu_percent:.2f}")
    print(f"idle rss MB: {rss:.1f}")
    print(f"startup ms: {statistics.median(times):.0f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
