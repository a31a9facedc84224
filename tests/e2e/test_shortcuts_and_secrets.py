"""Global shortcuts and the API key on the real application.

The defaults register through update_shortcuts; one xdotool press (and one
held down for a while) brings exactly one event to the main page; a
combination grabbed first by another X client is reported in the reply;
PrintScreen is switched on and off. The API key is saved to a keyring started
inside this test's session bus, survives a restart of the application and of
the keyring, and is found neither in local storage nor in the keyring files in
the clear."""

import ctypes
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "lib"))

from app import App, wait_for  # noqa: E402
from secret_service import Keyring, files_containing  # noqa: E402

DEFAULTS = {
    "capture": "CommandOrControl+Option+1", "captureRegion": "CommandOrControl+Option+2",
    "captureWindow": "CommandOrControl+Option+3", "captureOcr": "CommandOrControl+Option+4",
    "captureQuick": "CommandOrControl+Option+5", "captureBeautify": "CommandOrControl+Option+6",
    "captureGif": "CommandOrControl+Shift+G", "captureScroll": "CommandOrControl+Shift+S",
    "captureTranslate": "CommandOrControl+Option+7", "captureMarkup": "CommandOrControl+Option+9",
    "save": "CommandOrControl+S", "copy": "CommandOrControl+C",
}
API_KEY = "sk-e2e-4f1d9c0b7a"


def ok(answer):
    status, value = answer
    assert status == "ok", value
    return value


def xdotool(*args):
    subprocess.run(["xdotool"] + list(args), check=True)


class ForeignGrab:
    """Another X client holding Ctrl+Shift+F9 on the root window."""

    def __init__(self):
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int,
                                 ctypes.c_int, ctypes.c_int]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11 = x11
        self.dpy = x11.XOpenDisplay(None)
        assert self.dpy, "no X display for the foreign client"
        root = x11.XDefaultRootWindow(self.dpy)
        code = x11.XKeysymToKeycode(self.dpy, 0xFFC6)  # F9
        shift, control = 1, 4
        x11.XGrabKey(self.dpy, code, shift | control, root, 1, 1, 1)
        x11.XSync(self.dpy, 0)

    def close(self):
        self.x11.XCloseDisplay(self.dpy)


def traced_emits():
    path = os.path.join(os.environ["XDG_DATA_HOME"], "app.quorvane", "quorvane-support-trace.log")
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        fields = [line.rstrip("\n").split("\t") for line in f]
    return [f[4] for f in fields if len(f) == 5 and f[3] == "shortcut.emitted"]


def close_capture_windows(app):
    """A capture shortcut opens the region overlay, which grabs the keyboard:
    Escape closes it before the next press."""
    for _ in range(5):
        if list(app.labels()) == ["main"]:
            return
        xdotool("key", "Escape")
        try:
            wait_for(lambda: list(app.labels()) == ["main"], 5, what="capture windows closed")
            return
        except AssertionError:
            pass
    raise AssertionError("capture windows stayed open: %r" % list(app.labels()))


def count_after(app, event, action, settle=1.0):
    before = len(app.recorded(event))
    action()
    time.sleep(settle)
    fired = len(app.recorded(event)) - before
    if fired and event.startswith("hotkey-capture-"):
        # Under load the overlay can open after the settle time.
        deadline = time.monotonic() + 5
        while list(app.labels()) == ["main"] and time.monotonic() < deadline:
            time.sleep(0.1)
    close_capture_windows(app)
    return len(app.recorded(event)) - before


def check_shortcuts(app):
    assert ok(app.invoke("update_shortcuts", {"config": DEFAULTS})) == []
    app.record("hotkey-capture-region")
    app.record("hotkey-capture-gif")
    assert count_after(app, "hotkey-capture-region", lambda: xdotool("key", "ctrl+alt+2")) == 1
    # Caps Lock on: the grab still fires.
    xdotool("key", "Caps_Lock")
    assert count_after(app, "hotkey-capture-gif", lambda: xdotool("key", "ctrl+shift+g")) == 1
    xdotool("key", "Caps_Lock")

    def hold():
        xdotool("keydown", "ctrl+alt+2")
        time.sleep(1.2)  # past the server's autorepeat delay
        xdotool("keyup", "ctrl+alt+2")
    assert count_after(app, "hotkey-capture-region", hold) == 1, "a held key must give one event"
    assert app.recorded("hotkey-capture-region")[0].get("payload") is None
    emitted = wait_for(lambda: traced_emits() if len(traced_emits()) >= 3 else None, 10, what="trace lines")
    assert emitted == ["hotkey-capture-region", "hotkey-capture-gif", "hotkey-capture-region"], emitted

    grab = ForeignGrab()
    try:
        config = dict(DEFAULTS, captureOcr="Ctrl+Shift+F9", captureQuick="F5")
        reply = ok(app.invoke("update_shortcuts", {"config": config}))
    finally:
        grab.close()
    assert len(reply) == 2, reply
    assert reply[0].startswith("Capture OCR (Ctrl+Shift+F9): ") and "taken by another program" in reply[0], reply
    assert reply[1] == "Quick Capture (F5): Invalid hotkey format: F5", reply
    # The other rows still work after the refusal.
    assert count_after(app, "hotkey-capture-region", lambda: xdotool("key", "ctrl+alt+2")) == 1
    print("shortcuts: defaults registered, one event per press, foreign grab reported")


def check_printscreen(app):
    app.record("printscreen-pressed")
    assert ok(app.invoke("set_printscreen_enabled", {"enabled": True})) is None
    assert count_after(app, "printscreen-pressed", lambda: xdotool("key", "Print")) == 1
    # Re-registering the capture rows keeps PrintScreen.
    ok(app.invoke("update_shortcuts", {"config": DEFAULTS}))
    assert count_after(app, "printscreen-pressed", lambda: xdotool("key", "Print")) == 1
    assert ok(app.invoke("set_printscreen_enabled", {"enabled": False})) is None
    assert count_after(app, "printscreen-pressed", lambda: xdotool("key", "Print")) == 0
    print("PrintScreen: on gives one event per press, off gives none")


def check_api_key():
    with Keyring():
        with App() as app:
            app.switch_to_label("main")
            app.wait_loaded()
            assert ok(app.invoke("read_ai_api_key", {"preset": "openai"})) is None
            assert ok(app.invoke("save_ai_api_key", {"apiKey": API_KEY, "preset": "openai"})) is None
        with App() as app:
            app.switch_to_label("main")
            app.wait_loaded()
            assert ok(app.invoke("read_ai_api_key", {"preset": "openai"})) == API_KEY
            stored = app.js("return localStorage.getItem('quorvane-settings') || '';")
            assert API_KEY not in stored, stored
    with Keyring():
        with App() as app:
            app.switch_to_label("main")
            app.wait_loaded()
            assert ok(app.invoke("read_ai_api_key", {"preset": "openai"})) == API_KEY, "kept by the keyring across its restart"
            assert ok(app.invoke("delete_ai_api_key", {"preset": "openai"})) is None
            assert ok(app.invoke("read_ai_api_key", {"preset": "openai"})) is None
    leaks = files_containing(os.environ["HOME"], API_KEY.encode())
    leaks += files_containing(os.environ.get("XDG_DATA_HOME", os.environ["HOME"]), API_KEY.encode())
    assert not leaks, "the key is stored in the clear in %s" % leaks
    print("API key: saved to the keyring, read after restarts, in no file in the clear")


def main():
    with App() as app:
        app.switch_to_label("main")
        app.wait_loaded()
        check_shortcuts(app)
        check_printscreen(app)
    check_api_key()
    return 0


if __name__ == "__main__":
    sys.exit(main())
