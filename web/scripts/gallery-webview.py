#!/usr/bin/env python3
"""Photographs the kit gallery in the application's own web view.

Builds the gallery as one self-contained page, starts WebKitWebDriver with the
application as its browser binary (QUORVANE_AUTOMATION=1), loads the gallery
as a data: URL (the application's windows show nothing from other origins)
in light and dark, checks that our style rules win over utilities and saves a
screenshot of each. Needs a display and a session bus: run it under the test
harness's headless-run.

usage: gallery-webview.py <app-binary> [output-folder]
"""
import base64
import json
import os
import socket
import subprocess
import struct
import sys
import time
import urllib.error
import urllib.request
import zlib

WEB = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DIST = os.path.join(WEB, "dist-gallery")

PROBES = [
    ("glass-btn keeps 0.5rem over a rounding utility", '[data-probe="glass-btn-radius"]', "border-top-left-radius", {"light": "8px", "dark": "8px"}),
    ("floating-panel gives 20px over a rounding utility", '[data-probe="floating-panel-radius"]', "border-top-left-radius", {"light": "20px", "dark": "20px"}),
    ("range track colour", '[data-probe="range"]', "background-color", {"light": "rgba(0, 0, 0, 0.15)", "dark": "rgb(55, 65, 81)"}),
]


def first_pixel(png):
    """RGB of a PNG's top-left pixel: every row filter leaves that one unchanged."""
    pos, idat = 8, b""
    while pos < len(png):
        length, kind = struct.unpack(">I4s", png[pos:pos + 8])
        if kind == b"IDAT":
            idat += png[pos + 8:pos + 8 + length]
        pos += 12 + length
    raw = zlib.decompressobj().decompress(idat, 8)
    return tuple(raw[1:4])


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def request(method, url, body=None, timeout=60):
    data = None if body is None else json.dumps(body).encode()
    req = urllib.request.Request(url, data=data, method=method, headers={"Content-Type": "application/json"})
    try:
        with urllib.request.urlopen(req, timeout=timeout) as resp:
            return json.loads(resp.read() or b"null")
    except urllib.error.HTTPError as err:
        raise RuntimeError("%s %s: %s" % (method, url, err.read().decode(errors="replace")))


def wait_for(check, what, timeout=30.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            if check():
                return
        except (OSError, RuntimeError):
            pass
        time.sleep(0.2)
    raise RuntimeError("timed out waiting for " + what)


def main(argv):
    if not argv:
        print(__doc__, file=sys.stderr)
        return 2
    app = os.path.abspath(argv[0])
    out = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(DIST, "screenshots"))
    os.makedirs(out, exist_ok=True)
    single = os.path.join(out, "gallery-single.html")
    subprocess.run(["node", os.path.join(WEB, "scripts", "gallery-single-file.mjs"), single], cwd=WEB, check=True,
                   stdout=subprocess.DEVNULL)
    with open(single, "rb") as f:
        page = "data:text/html;charset=utf-8;base64," + base64.b64encode(f.read()).decode()

    port = free_port()
    driver = subprocess.Popen(["WebKitWebDriver", "--port=%d" % port],
                              env=dict(os.environ, QUORVANE_AUTOMATION="1"),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    base = "http://127.0.0.1:%d" % port
    failures, shots, session = [], [], None
    try:
        wait_for(lambda: request("GET", base + "/status", timeout=2) is not None, "WebKitWebDriver")
        caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {"binary": app, "args": ["--automation"]}}}}
        session = request("POST", base + "/session", caps)["value"]["sessionId"]
        s = base + "/session/" + session

        def script(body, args=()):
            return request("POST", s + "/execute/sync", {"script": body, "args": list(args)})["value"]

        # The main window may still be hidden; open our own automation window for the gallery.
        handle = request("POST", s + "/window/new", {"type": "window"})["value"]["handle"]
        request("POST", s + "/window", {"handle": handle})
        request("POST", s + "/window/rect", {"width": 1440, "height": 900})
        request("POST", s + "/url", {"url": page})
        wait_for(lambda: script("return document.body.dataset.ready === '1'"), "the gallery to paint")

        def paint_frames():
            # Two animation frames in a row show the page is painting. A freshly
            # mapped window can miss its first frames while the X server and the
            # compositor of the web process settle, so a short run of tries.
            frames = 0
            for _ in range(5):
                frames = request("POST", s + "/execute/async", {"script": (
                    "const done = arguments[arguments.length - 1];"
                    "let n = 0; const t = setTimeout(() => done(n), 2000);"
                    "requestAnimationFrame(() => { n++; requestAnimationFrame(() => { n++; clearTimeout(t); done(n); }); });"
                ), "args": []})["value"]
                if frames == 2:
                    break
            return frames
        for theme in ("light", "dark"):
            # The page root's switch: the class "dark" on the root element.
            script("document.documentElement.classList.toggle('dark', arguments[0])", (theme == "dark",))
            time.sleep(0.6)  # entrance animations and the theme transitions settle
            frames = paint_frames()
            if frames != 2:
                failures.append("%s: the page painted %s of 2 frames (%s)" % (
                    theme, frames, script("return document.visibilityState")))
            agent = script("return navigator.userAgent")
            if "win" not in agent.lower():
                failures.append("user agent does not announce Windows: " + agent)
            for name, selector, prop, want in PROBES:
                got = script("return getComputedStyle(document.querySelector(arguments[0])).getPropertyValue(arguments[1])",
                             (selector, prop)).strip()
                if got != want[theme]:
                    failures.append("%s: %s: %s is %s, expected %s" % (theme, name, prop, got, want[theme]))
            png = base64.b64decode(request("GET", s + "/screenshot")["value"])
            corner = sum(first_pixel(png)) / 3
            if (theme == "dark") != (corner < 64):
                failures.append("%s: the screenshot shows the other theme (corner grey %d)" % (theme, corner))
            path = os.path.join(out, "gallery-webview-%s.png" % theme)
            with open(path, "wb") as f:
                f.write(png)
            shots.append(path)
    finally:
        if session:
            try:
                request("DELETE", base + "/session/" + session, timeout=10)
            except (OSError, RuntimeError):
                pass  # the driver answers "no such window" while it closes the app
        driver.terminate()
        try:
            driver.wait(10)
        except subprocess.TimeoutExpired:
            driver.kill()
    for path in shots:
        print(path)
    if failures:
        print("\n".join(failures), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
