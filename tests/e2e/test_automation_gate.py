"""Automation is for the test harness only. Started as WebDriver would start
a browser (--automation, the inspector variables set) but without
QUORVANE_AUTOMATION=1, the application opens no inspector listener and hands
the variables to none of its web processes; with QUORVANE_AUTOMATION=1 it says
once on stderr and in the support trace that automation is on."""

import os
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "lib"))

from app import default_binary, support_trace_lines, wait_for  # noqa: E402

NOTICE = "quorvane: automation is on (QUORVANE_AUTOMATION=1): WebDriver may drive every window"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def listening(port):
    with socket.socket() as s:
        return s.connect_ex(("127.0.0.1", port)) == 0


def web_processes(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
            with open("/proc/%s/comm" % entry) as f:
                name = f.read().strip()
        except OSError:
            continue
        if parent == pid and name.startswith("WebKit"):
            found.append(int(entry))
    return found


def environ(pid):
    with open("/proc/%d/environ" % pid, "rb") as f:
        return [item.split(b"=", 1)[0].decode() for item in f.read().split(b"\0") if item]


def launch(env, args, stderr):
    return subprocess.Popen([default_binary()] + args, env=env, stdout=subprocess.DEVNULL, stderr=stderr)


def stop(proc):
    proc.terminate()
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


ports = (free_port(), free_port())
env = dict(os.environ)
env.pop("QUORVANE_AUTOMATION", None)
env["WEBKIT_INSPECTOR_SERVER"] = "127.0.0.1:%d" % ports[0]
env["WEBKIT_INSPECTOR_HTTP_SERVER"] = "127.0.0.1:%d" % ports[1]

with tempfile.TemporaryFile() as err:
    proc = launch(env, ["--automation"], err)
    try:
        children = wait_for(lambda: len(web_processes(proc.pid)) >= 2 and web_processes(proc.pid), 60,
                            what="the web processes")
        time.sleep(2)
        assert proc.poll() is None, proc.returncode
        assert not any(listening(p) for p in ports), "an inspector listener is open"
        for child in children:
            names = environ(child)
            assert "WEBKIT_INSPECTOR_SERVER" not in names and "WEBKIT_INSPECTOR_HTTP_SERVER" not in names, names
    finally:
        stop(proc)
    err.seek(0)
    assert NOTICE not in err.read().decode(errors="replace")
assert not [l for l in support_trace_lines() if l[3] == "automation-enabled"]

env = dict(os.environ)
env["QUORVANE_AUTOMATION"] = "1"
with tempfile.TemporaryFile() as err:
    proc = launch(env, [], err)
    try:
        wait_for(lambda: web_processes(proc.pid), 60, what="the web processes")
        wait_for(lambda: [l for l in support_trace_lines() if l[3] == "automation-enabled"], 20, what="trace line")
    finally:
        stop(proc)
    err.seek(0)
    text = err.read().decode(errors="replace")
    assert text.count(NOTICE) == 1, text
print("automation: off without QUORVANE_AUTOMATION=1, announced when on")
