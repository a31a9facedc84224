"""Answering the GTK file choosers the application opens, as a user would:
paths typed with xdotool into the chooser that has the focus."""

import subprocess
import time

from app import screenshot_root, wait_for


def _run(env, *args):
    subprocess.run(list(args), env=env, capture_output=True, check=True)


def type_into_chooser(env, text, shot=None):
    """Types `text` into the location field of the chooser about to map and confirms it."""
    time.sleep(2.5)  # the chooser maps and takes the focus
    if shot:
        screenshot_root(env, shot)
    _run(env, "xdotool", "key", "ctrl+l")
    time.sleep(0.3)
    _run(env, "xdotool", "type", "--delay", "20", text)
    time.sleep(0.3)
    _run(env, "xdotool", "key", "Return")


def choose_folder(env, folder, chosen, shot=None):
    """Picks `folder` in a folder chooser that is opening; `chosen()` tells when the page has it.

    The folder chooser opens on "Recent", where a typed path goes nowhere: Home first
    (Alt+Home), then the path opens the folder and the chooser's Open button (Alt+O) picks it."""
    time.sleep(2.5)
    _run(env, "xdotool", "key", "alt+Home")
    type_into_chooser(env, folder + "/", shot and shot("folder"))
    for key in ("alt+o", "Return"):
        time.sleep(1.5)
        if chosen():
            break
        if shot:
            screenshot_root(env, shot("folder-before-%s" % key))
        _run(env, "xdotool", "key", key)
    wait_for(chosen, 20, what="output folder chosen")
