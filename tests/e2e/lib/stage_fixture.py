"""The editor-stage fixture page, built as one file and opened in a new window of the app."""
import base64
import os
import subprocess
import tempfile

from app import ROOT, wait_for
from pixels import Rgb

WEB = os.path.join(ROOT, "web")


def fixture_url(entry="editor-stage"):
    page = os.path.join(tempfile.mkdtemp(prefix="stage-fixture-"), "stage.html")
    subprocess.run(["node", os.path.join(WEB, "scripts", "editor-fixture-page.mjs"), entry, page],
                   cwd=WEB, check=True, stdout=subprocess.DEVNULL)
    with open(page, "rb") as f:
        return "data:text/html;charset=utf-8;base64," + base64.b64encode(f.read()).decode()


def open_stage_fixture(app, url):
    """A 1440x900 window of the running app showing the fixture, ready to steer."""
    handle = app.session.cmd("POST", "/window/new", {"type": "window"})["handle"]
    app.session.switch_to(handle)
    app.session.cmd("POST", "/window/rect", {"width": 1440, "height": 900})
    app.session.navigate(url)
    wait_for(lambda: app.js("return document.body.dataset.ready === '1' && !!window.__editorStage"), what="the fixture page")


class Checks:
    """Runs checks on the fixture: script calls, numbered screenshots and collected failures."""

    def __init__(self, app, shots):
        self.app, self.shots, self.failures, self.n = app, shots, [], 0
        os.makedirs(shots, exist_ok=True)

    def js(self, body, *args):
        return self.app.session.execute(body, *args)

    def shot(self, name):
        self.n += 1
        path = os.path.join(self.shots, "%02d-%s.png" % (self.n, name))
        self.app.session.screenshot(path)
        print(path)
        return Rgb(path)

    def expect(self, what, ok, detail=""):
        if not ok:
            self.failures.append("%s %s" % (what, detail))
