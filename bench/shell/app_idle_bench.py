#!/usr/bin/env python3
"""What the application costs while it sits in the tray: it starts minimised
(no window shown, as after a log-in with start-minimised on), settles, and
then for 60 s the CPU time of all its processes (WebKit's web and network
processes included) is summed, with their proportional set size at the end.

usage: app_idle_bench [application binary]   (run under tests/e2e/lib/headless-run;
       the default is the build folder's quorvane)
"""
import os
import signal
import subprocess
import sys
import time

SETTLE_S = 15
MEASURE_S = 60
TICKS = os.sysconf("SC_CLK_TCK")


def stat(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[1]), int(fields[11]) + int(fields[12])  # parent, utime + stime


def tree(root):
    """root and every process below it."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                parents[int(entry)] = stat(int(entry))[0]
            except (OSError, IndexError, ValueError):
                pass
    found, frontier = {root}, [root]
    while frontier:
        pid = frontier.pop()
        for child, parent in parents.items():
            if parent == pid and child not in found:
                found.add(child)
                frontier.append(child)
    return found


def cpu_ticks(pids):
    total = {}
    for pid in pids:
        try:
            total[pid] = stat(pid)[1]
        except (OSError, IndexError, ValueError):
            pass
    return total


def pss_kib(pid):
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def name(pid):
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except OSError:
        return "?"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "quorvane")
    folder = os.path.join(os.environ["XDG_DATA_HOME"], "app.quorvane")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "startup-config.json"), "w") as f:
        f.write('{\n  "start_minimized": true\n}')
    env = dict(os.environ)
    env.pop("QUORVANE_AUTOMATION", None)
    app = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(SETTLE_S)
        if app.poll() is not None:
            print("app_idle_bench: the application ended with %r" % app.returncode, file=sys.stderr)
            return 1
        before = cpu_ticks(tree(app.pid))
        time.sleep(MEASURE_S)
        pids = tree(app.pid)
        after = cpu_ticks(pids)
        # A process that started during the window counts from zero.
        used = {pid: after[pid] - before.get(pid, 0) for pid in after}
        pss = {pid: pss_kib(pid) for pid in pids}
        names = {pid: name(pid) for pid in pids}
    finally:
        app.send_signal(signal.SIGTERM)
        try:
            app.wait(timeout=10)
        except subprocess.TimeoutExpired:
            app.kill()
            app.wait()

    print("%-40s %14s  %s" % ("idle in the tray (%d s)" % MEASURE_S, "value", "unit"))
    for pid in sorted(used):
        print("%-40s %14.3f  %s" % ("  CPU, " + names.get(pid, "?"), 100.0 * used[pid] / TICKS / MEASURE_S, "% of a core"))
    print("%-40s %14.3f  %s" % ("CPU, all processes", 100.0 * sum(used.values()) / TICKS / MEASURE_S, "% of a core"))
    for pid in sorted(pss):
        print("%-40s %14.1f  %s" % ("  PSS, " + names.get(pid, "?"), pss[pid] / 1024.0, "MiB"))
    print("%-40s %14.1f  %s" % ("PSS, all processes", sum(pss.values()) / 1024.0, "MiB"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
