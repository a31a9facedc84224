"""A minimal W3C WebDriver client for WebKitWebDriver, with the application as
the browser binary (it then runs in automation mode and every window it
creates is visible to the driver). Python 3 standard library only."""

import base64
import json
import os
import signal
import socket
import subprocess
import time
import urllib.error
import urllib.request


class WebDriverError(RuntimeError):
    def __init__(self, status, error, message):
        super().__init__("%s %s: %s" % (status, error, message))
        self.error = error


def _children(pid):
    """Process ids whose parent is pid (from /proc)."""
    out = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid:
            out.append(int(entry))
    return out


def _running(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def _free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebDriver:
    """Starts WebKitWebDriver on a free port; use as a context manager."""

    def __init__(self, env=None, log_path=None):
        self.env = env or dict(os.environ)
        self.port = _free_port()
        self.base = "http://127.0.0.1:%d" % self.port
        self.proc = None
        self.log_path = log_path

    def __enter__(self):
        log = open(self.log_path, "ab") if self.log_path else subprocess.DEVNULL
        self.proc = subprocess.Popen(["WebKitWebDriver", "--port=%d" % self.port], env=self.env,
                                     stdout=log, stderr=log)
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            try:
                self.request("GET", "/status")
                return self
            except (urllib.error.URLError, ConnectionError, OSError):
                time.sleep(0.05)
        raise RuntimeError("WebKitWebDriver did not start")

    def __exit__(self, *exc):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
        return False

    def request(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as resp:
                payload = json.loads(resp.read() or b"{}")
        except urllib.error.HTTPError as e:
            payload = json.loads(e.read() or b"{}")
            value = payload.get("value", {})
            raise WebDriverError(e.code, value.get("error"), value.get("message")) from None
        return payload.get("value")

    def session(self, binary, args=None):
        return Session(self, binary, args or [])


class Session:
    """One WebDriver session = one run of the application."""

    def __init__(self, driver, binary, args):
        self.driver = driver
        caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
            "binary": binary, "args": ["--automation"] + list(args)}}}}
        value = driver.request("POST", "/session", caps)
        self.id = value["sessionId"]
        # The application is the driver's child: remembered so that close()
        # can wait until it is really gone (a second start while it still runs
        # would only hand over to it).
        self.app_pids = _children(driver.proc.pid) if driver.proc else []

    def _path(self, suffix):
        return "/session/%s%s" % (self.id, suffix)

    def cmd(self, method, suffix, body=None, timeout=60):
        return self.driver.request(method, self._path(suffix), body, timeout)

    def close(self, timeout=15.0):
        """Ends the session and waits until the application has ended."""
        try:
            self.cmd("DELETE", "")
        except (WebDriverError, OSError):
            pass  # answered "no such window" at times, but the app is going
        deadline = time.monotonic() + timeout
        while any(_running(p) for p in self.app_pids) and time.monotonic() < deadline:
            time.sleep(0.05)
        for pid in self.app_pids:
            if _running(pid):
                os.kill(pid, signal.SIGTERM)

    # Pages.
    def navigate(self, url):
        self.cmd("POST", "/url", {"url": url})

    def url(self):
        return self.cmd("GET", "/url")

    def execute(self, script, *args):
        return self.cmd("POST", "/execute/sync", {"script": script, "args": list(args)})

    def execute_async(self, script, *args, timeout=60):
        """script gets its arguments and, last, the callback to call with the result."""
        return self.cmd("POST", "/execute/async", {"script": script, "args": list(args)}, timeout=timeout)

    # The driver's screenshot waits for the page's next painted frame. A page
    # painted on the CPU paints only when something changes, so a still page
    # would never answer: an invisible outline is toggled until the shot is in.
    _KEEP_PAINTING = ("window.__qvShotTicker ??= setInterval(() => { const s = document.documentElement.style;"
                      " s.outline = s.outline ? '' : '1px solid transparent'; }, 40);")
    _STOP_PAINTING = ("clearInterval(window.__qvShotTicker); delete window.__qvShotTicker;"
                      " document.documentElement.style.outline = '';")

    def screenshot(self, path):
        self.execute(self._KEEP_PAINTING)
        try:
            data = base64.b64decode(self.cmd("GET", "/screenshot"))
        finally:
            try:
                self.execute(self._STOP_PAINTING)
            except WebDriverError as e:
                # A window can close right after its shot, as the countdown does.
                if e.error != "no such window":
                    raise
        with open(path, "wb") as f:
            f.write(data)
        return path

    # Windows.
    def handles(self):
        return self.cmd("GET", "/window/handles")

    def current_handle(self):
        return self.cmd("GET", "/window")

    def switch_to(self, handle):
        self.cmd("POST", "/window", {"handle": handle})

    def set_timeouts(self, script_ms):
        self.cmd("POST", "/timeouts", {"script": script_ms})
