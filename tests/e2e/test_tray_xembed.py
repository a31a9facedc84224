"""The tray's XEmbed fallback where no StatusNotifierWatcher runs: the icon
docks in an XEmbed tray (trayer), a left click shows the main window, a right
click opens the menu and its last entry ends the application with code 0."""

import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "lib"))

from app import default_binary, wait_for, xwininfo_tree  # noqa: E402

GEOMETRY = re.compile(r"^\s*(0x[0-9a-f]+) (.*?)  (\d+)x(\d+)\+(-?\d+)\+(-?\d+)  \+(-?\d+)\+(-?\d+)", re.M)


def windows():
    """(id, description, width, height, absolute x, absolute y) of every window."""
    return [(m[0], m[1], int(m[2]), int(m[3]), int(m[6]), int(m[7])) for m in GEOMETRY.findall(xwininfo_tree(os.environ))]


def docked_icon():
    for wid, desc, w, h, x, y in windows():
        if '"Quorvane"' in desc and w <= 40 and h <= 40 and x > 1000:
            return (x + w // 2, y + h // 2)
    return None


def main_viewable():
    for wid, desc, w, h, x, y in windows():
        if '"Quorvane"' in desc and (w, h) == (1200, 800):
            info = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True).stdout
            return "IsViewable" in info
    return False


def click(x, y, button):
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", str(button)], check=True)


def main():
    tray = subprocess.Popen(["trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "200",
                             "--height", "32", "--SetDockType", "true", "--transparent", "false"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    app = None
    try:
        time.sleep(1)
        before = {w[0] for w in windows()}
        app = subprocess.Popen([default_binary()], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        x, y = wait_for(docked_icon, 30, what="the icon docked in the XEmbed tray")
        assert not main_viewable(), "main must start hidden"

        # The tray host reports the icon docked a moment before the embedded
        # window takes input under load; a click then is lost, so click again.
        for attempt in range(3):
            click(x, y, 1)
            try:
                wait_for(main_viewable, 5, what="main shown by a left click")
                break
            except AssertionError:
                if attempt == 2:
                    raise

        # A right click can be lost the same way; only a click that opened no
        # menu is repeated.
        for attempt in range(3):
            click(x, y, 3)
            try:
                menu = wait_for(lambda: [w for w in windows() if w[0] not in before and w[3] > 300 and w[2] < 600], 10,
                                what="the tray menu")[0]
                break
            except AssertionError:
                if attempt == 2:
                    raise
        _, _, mw, mh, mx, my = menu
        # The last entry is the quit item.
        click(mx + mw // 2, my + mh - 14, 1)
        code = app.wait(30)
        assert code == 0, "exit code %r" % code
        print("xembed tray: docked, left click shows main, menu quit exits 0")
        return 0
    finally:
        if app and app.poll() is None:
            app.kill()
            app.wait()
        tray.kill()
        tray.wait()


if __name__ == "__main__":
    sys.exit(main())
