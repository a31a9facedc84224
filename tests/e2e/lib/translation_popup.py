"""The translation popup as X and its page see it: the managed client
windows, the popup's own window and the text it shows."""

import os
import subprocess

from app import window_geometry


def _run(*args):
    return subprocess.run(list(args), capture_output=True, text=True, timeout=30)


def client_windows():
    out = _run("xprop", "-root", "_NET_CLIENT_LIST").stdout
    return [int(w.strip(), 16) for w in out.split("#")[-1].split(",") if w.strip()] if "#" in out else []


def popup_window():
    """The managed window of the popup page: undecorated, 440 x 450."""
    for xid in client_windows():
        if "Quorvane Translation" in _run("xprop", "-id", str(xid), "WM_NAME", "_NET_WM_NAME").stdout:
            return xid
    for xid in client_windows():
        g = window_geometry(os.environ, xid)
        if (g.get("width"), g.get("height")) == (440, 450):
            return xid
    return None


def popup_text(app):
    return app.js("const e = document.querySelector('[data-testid=\"translation-popup-text\"]'); return e && e.textContent;")
