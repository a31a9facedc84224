#!/usr/bin/env python3
"""The restart code re-executes the process on the GTK shell: the host asks
for a restart once ready, comes back as the same process (same pid, same
arguments) and then exits with 0.

usage: shell_restart_test.py <shell host binary>   (run under tests/e2e/lib/headless-run)
"""
import os
import subprocess
import sys
import tempfile

binary = sys.argv[1]
with tempfile.TemporaryDirectory() as tmp:
    log = os.path.join(tmp, "restarts")
    proc = subprocess.Popen([binary, "--restart-log", log])
    try:
        code = proc.wait(timeout=90)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    with open(log) as f:
        pids = [int(line) for line in f]
    assert code == 0, code
    assert pids == [proc.pid, proc.pid], (pids, proc.pid)
print("shell restart: ok")
