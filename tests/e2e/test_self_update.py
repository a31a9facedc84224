"""Self-update of the real application from a loopback HTTPS release feed
(certificate made for this run by openssl, signatures by minisign). The app
runs from a copy in a scratch folder; the offered program is that copy with
bytes appended. Nothing newer: no dialog, and the tray's "Check for
Updates…" says "No Updates". A bad signature, or a signature of an older
version: the dialog shows the failure and nothing is installed. A good one:
the dialog comes up after start with both versions and the notes as text,
"Update Now" shows the progress and the app restarts as the new file."""

import base64
import hashlib
import json
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(HERE, "lib"))

from app import App, default_binary, wait_for  # noqa: E402
from sni_watcher import SniWatcher  # noqa: E402

ARTIFACTS = os.environ.get("QUORVANE_E2E_ARTIFACTS", os.path.join(os.environ["HOME"], "screenshots"))
SERVER = os.path.join(ROOT, "src", "net", "tests", "loopback_https_server.py")
NOTES = "Faster captures\n<b>not bold</b> & <i>kept</i>\nThird line"

SCRATCH = os.path.join(os.environ["HOME"], "update-test")
FILES = os.path.join(SCRATCH, "served")
INSTALL = os.path.join(SCRATCH, "install")
PROGRAM = os.path.join(INSTALL, "quorvane")


def sha256(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def shot(app, name):
    os.makedirs(ARTIFACTS, exist_ok=True)
    path = os.path.join(ARTIFACTS, name)
    app.session.screenshot(path)
    print("screenshot", path)


def run(*args):
    subprocess.run(args, check=True, capture_output=True, timeout=60)


def make_key():
    run("minisign", "-G", "-W", "-p", os.path.join(SCRATCH, "key.pub"), "-s", os.path.join(SCRATCH, "key.sec"))
    with open(os.path.join(SCRATCH, "key.pub"), "rb") as f:
        return base64.b64encode(f.read()).decode()


def signature(path, comment, key="key.sec"):
    """Base64 of the signature file of path, with its trusted comment."""
    out = os.path.join(SCRATCH, os.path.basename(path) + ".minisig")
    run("minisign", "-S", "-s", os.path.join(SCRATCH, key), "-m", path, "-x", out, "-t", comment)
    with open(out, "rb") as f:
        return base64.b64encode(f.read()).decode()


def write_feed(port, version, artifact, sig):
    feed = {"version": version, "notes": NOTES, "pub_date": "2026-12-16T06:00:00Z",
            "platforms": {"linux-x86_64": {"url": "https://127.0.0.1:%d/files/%s" % (port, artifact),
                                           "signature": sig}}}
    with open(os.path.join(FILES, "feed.json"), "w") as f:
        json.dump(feed, f)


def dialog_text(app):
    return app.js("const d = [...document.querySelectorAll('[role=dialog]')]"
                  ".find((x) => x.innerText.includes('Update Available')); return d ? d.innerText : null;")


def click(app, text):
    assert app.js("const b = [...document.querySelectorAll('[role=dialog] button')]"
                  ".find((x) => x.textContent.trim() === arguments[0]); if (!b) return false; b.click(); return true;",
                  text), text


def start_app(env):
    app = App(binary=PROGRAM, env=env).__enter__()
    app.switch_to_label("main")
    app.wait_loaded()
    return app


def check_nothing_newer(env, port, original):
    write_feed(port, "1.26.2", "artifact", signature(PROGRAM, "version:1.26.2"))
    with SniWatcher() as watcher, App(binary=PROGRAM, env=env) as app:
        app.switch_to_label("main")
        app.wait_loaded()
        item = wait_for(lambda: watcher.registered() and watcher.registered()[-1], 30, what="tray item")
        status, value = app.invoke("plugin:updater|check")
        assert (status, value) == ("ok", None), (status, value)
        time.sleep(4)  # past the first automatic check
        assert dialog_text(app) is None
        entries = wait_for(lambda: watcher.menu_entries(item), 10, what="tray menu")
        watcher.click(item, next(cid for cid, label in entries if label.startswith("Check for Updates")))
        toast = wait_for(lambda: app.js("const t = [...document.querySelectorAll('[data-toast-id]')]"
                                        ".map((x) => x.innerText).join('|'); return t.includes('No Updates') ? t : null;"),
                         15, what="No Updates toast")
        assert "You are running the latest version" in toast, toast
        assert dialog_text(app) is None
    assert sha256(PROGRAM) == original
    print("nothing newer: no dialog, tray check says No Updates")


def check_refused(env, port, original, sig, expected, name):
    write_feed(port, "1.27.0", "artifact", sig)
    with App(binary=PROGRAM, env=env) as app:
        app.switch_to_label("main")
        app.wait_loaded()
        wait_for(lambda: dialog_text(app), 20, what="update dialog")
        click(app, "Update Now")
        text = wait_for(lambda: (dialog_text(app) or "") if "Update installation failed" in (dialog_text(app) or "")
                        else None, 60, what="install failure")
        assert "Update installation failed: " + expected in text, text
        assert "Update Now" in text and "Later" in text, text
        time.sleep(0.5)
        shot(app, "update-refused-%s.png" % name)
    assert sha256(PROGRAM) == original
    assert sorted(os.listdir(INSTALL)) == ["quorvane"], os.listdir(INSTALL)
    print("refused (%s): nothing installed" % name)


def check_installed(env, port, artifact_hash):
    write_feed(port, "1.27.0", "artifact", signature(os.path.join(FILES, "artifact"), "timestamp:1\tversion:1.27.0"))
    with App(binary=PROGRAM, env=env) as app:
        app.switch_to_label("main")
        app.wait_loaded()
        started = time.monotonic()
        text = wait_for(lambda: dialog_text(app), 20, what="update dialog")
        print("update dialog after %.1f s" % (time.monotonic() - started))
        assert "v1.27.0" in text and "Current: v1.26.2" in text, text
        notes = app.js("return document.querySelector('[data-testid=update-notes]').innerText;")
        assert notes == NOTES, repr(notes)
        assert app.js("return document.querySelectorAll('[data-testid=update-notes] b, [data-testid=update-notes] i')"
                      ".length;") == 0
        shot(app, "update-dialog.png")
        pid = app.session.app_pids[0]
        assert os.readlink("/proc/%d/exe" % pid) == PROGRAM
        click(app, "Update Now")
        # The page is replaced by the restart: watch the process instead.
        wait_for(lambda: sha256("/proc/%d/exe" % pid) == artifact_hash, 120, step=0.5, what="restart as the new file")
        assert os.readlink("/proc/%d/exe" % pid) == PROGRAM
    assert sha256(PROGRAM) == artifact_hash
    assert sorted(os.listdir(INSTALL)) == ["quorvane"]
    print("installed: the app restarted as the new file")


def main():
    shutil.rmtree(SCRATCH, ignore_errors=True)
    os.makedirs(FILES)
    os.makedirs(INSTALL)
    shutil.copy2(default_binary(), PROGRAM)
    os.chmod(PROGRAM, 0o755)
    original = sha256(PROGRAM)
    with open(PROGRAM, "rb") as src, open(os.path.join(FILES, "artifact"), "wb") as dst:
        shutil.copyfileobj(src, dst)
        dst.write(b"\0appended by the update test\0" * 1000)
    artifact_hash = sha256(os.path.join(FILES, "artifact"))
    public_key = make_key()
    run("minisign", "-G", "-W", "-p", os.path.join(SCRATCH, "other.pub"), "-s", os.path.join(SCRATCH, "other.sec"))

    server = subprocess.Popen([sys.executable, SERVER], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                              env=dict(os.environ, QV_LOOPBACK_FILES=FILES))
    try:
        info = json.loads(server.stdout.readline())
        port = info["port"]
        env = dict(os.environ, QUORVANE_UPDATE_FEED="https://127.0.0.1:%d/files/feed.json" % port,
                   QUORVANE_UPDATE_PUBLIC_KEY=public_key, QUORVANE_UPDATE_CA_FILE=info["ca"])
        check_nothing_newer(env, port, original)
        artifact = os.path.join(FILES, "artifact")
        check_refused(env, port, original, signature(artifact, "version:1.27.0", key="other.sec"),
                      "The update was signed with another key", "other-key")
        check_refused(env, port, original, signature(artifact, "version:1.26.0"),
                      "The update's signature is for version 1.26.0, not the offered 1.27.0", "older-version")
        check_installed(env, port, artifact_hash)
    finally:
        server.stdin.close()
        server.wait(10)


if __name__ == "__main__":
    main()
