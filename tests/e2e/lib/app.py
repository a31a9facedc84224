"""Driving the real application: a WebDriver session with the executable as the
browser binary (QUORVANE_AUTOMATION=1), helpers that await invoke in a page,
find windows by label, and read the desktop back with the X tools."""

import os
import subprocess
import time

from webdriver import WebDriver, WebDriverError

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))


def default_binary():
    return os.environ.get("QUORVANE_BINARY", os.path.join(ROOT, "build", "quorvane"))


def wait_for(predicate, timeout=20.0, step=0.1, what="condition"):
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        try:
            last = predicate()
            if last:
                return last
        except WebDriverError as e:
            last = e
        time.sleep(step)
    raise AssertionError("timed out waiting for %s (last: %r)" % (what, last))


class App:
    """One run of the application under WebDriver; use as a context manager."""

    def __init__(self, binary=None, args=None, env=None, log_path=None):
        self.binary = binary or default_binary()
        self.args = args or []
        env = dict(env or os.environ)
        env["QUORVANE_AUTOMATION"] = "1"
        self.env = env
        self.log_path = log_path
        self.driver = None
        self.session = None

    def __enter__(self):
        self.driver = WebDriver(env=self.env, log_path=self.log_path).__enter__()
        try:
            self.session = self.driver.session(self.binary, self.args)
            self.session.set_timeouts(60000)
        except BaseException:
            self.driver.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        if self.session:
            self.session.close()
        self.driver.__exit__(*exc)
        return False

    # Windows by label: every window's page carries its label in the bridge.
    def labels(self):
        found = {}
        for handle in self.session.handles():
            self.session.switch_to(handle)
            try:
                label = self.session.execute("return window.__QUORVANE__ ? window.__QUORVANE__.label : null;")
            except WebDriverError:
                label = None
            if label:
                found[label] = handle
        return found

    def switch_to_label(self, label, timeout=20.0):
        handle = wait_for(lambda: self.labels().get(label), timeout, what="window %s" % label)
        self.session.switch_to(handle)
        return handle

    def wait_loaded(self, timeout=20.0):
        wait_for(lambda: self.session.execute(
            "return document.readyState === 'complete' && !!window.__QUORVANE__;"), timeout, what="page load")

    # The page side.
    def invoke(self, command, args=None):
        """Awaits invoke in the current window's page: ("ok", value) or ("error", value)."""
        return self.session.execute_async(
            "const [cmd, args, done] = arguments;"
            "window.__QUORVANE__.invoke(cmd, args).then((v) => done(['ok', v]), (e) => done(['error', e]));",
            command, args or {})

    def js(self, script, *args):
        return self.session.execute(script, *args)

    def record(self, event):
        """Starts recording an event in the current page."""
        self.session.execute_async(
            "const [ev, done] = arguments; window.__rec = window.__rec || {}; window.__rec[ev] = [];"
            "window.__QUORVANE__.listen(ev, (e) => window.__rec[ev].push(e)).then(() => done(true));", event)

    def recorded(self, event):
        return self.session.execute("return (window.__rec && window.__rec[arguments[0]]) || [];", event)


def support_trace_lines(env=None):
    """The support-trace log of the test HOME, each line split into its fields."""
    env = env or os.environ
    path = os.path.join(env["XDG_DATA_HOME"], "app.quorvane", "quorvane-support-trace.log")
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n").split("\t") for line in f]


# Desktop read-back with the X tools.
def xwininfo_tree(env):
    return subprocess.run(["xwininfo", "-root", "-tree"], env=env, capture_output=True, text=True).stdout


def window_geometry(env, window_id):
    out = subprocess.run(["xwininfo", "-id", str(window_id)], env=env, capture_output=True, text=True).stdout
    info = {}
    for line in out.splitlines():
        line = line.strip()
        for key, name in (("Absolute upper-left X:", "x"), ("Absolute upper-left Y:", "y"),
                          ("Width:", "width"), ("Height:", "height"), ("Map State:", "map_state")):
            if line.startswith(key):
                value = line[len(key):].strip()
                info[name] = int(value) if name != "map_state" else value
    return info


def clipboard(env, target="UTF8_STRING"):
    return subprocess.run(["xclip", "-selection", "clipboard", "-t", target, "-o"], env=env,
                          capture_output=True).stdout


def screenshot_root(env, path):
    subprocess.run(["import", "-window", "root", path], env=env, check=True, capture_output=True)
    return path
