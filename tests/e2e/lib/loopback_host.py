"""The client tests' loopback host (src/net/tests/loopback_https_server.py) as
a child of an end-to-end test: its first line (ports, CA files) and, once it
is told to end, every request it logged."""

import json
import os
import subprocess
import sys

SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "src", "net", "tests",
                      "loopback_https_server.py")


def start_server():
    proc = subprocess.Popen([sys.executable, SERVER], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    first = json.loads(proc.stdout.readline())
    return proc, first


def read_requests(proc):
    """Ends the host and answers the requests it logged, in arrival order."""
    proc.stdin.close()
    out = proc.stdout.read().decode()
    proc.wait(timeout=30)
    return [entry for entry in (json.loads(line) for line in out.splitlines() if line.strip()) if "path" in entry]
