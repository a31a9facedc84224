"""The main page in the real application on two monitors (Xorg dummy,
openbox): on a fresh start without a tray host the main window comes up by
itself with the empty state (photographed light, dark, in minimal mode and
with the drop overlay); then, with a test tray host, the tray's "Capture
Screen" opens the monitor picker and "Capture Window" the window picker
against two test windows, each capture reaches the editor with the right size
and colours, and the session is released."""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "lib"))

from app import App, wait_for, window_geometry, xwininfo_tree  # noqa: E402
from main_page import editor_image, ok, show_windows, store_setting, tray_click  # noqa: E402
from pixels import Rgb, near  # noqa: E402
from sni_watcher import SniWatcher  # noqa: E402

ARTIFACTS = os.environ.get("QUORVANE_E2E_ARTIFACTS", os.path.join(os.environ["HOME"], "screenshots"))



def shot(app, name):
    os.makedirs(ARTIFACTS, exist_ok=True)
    path = os.path.join(ARTIFACTS, name)
    app.session.screenshot(path)
    print("screenshot", path)
    return path


def main_visible(app):
    return ok(app.invoke("plugin:window|is_visible")) is True


def set_theme(app, theme):
    """Stores the theme the way the settings do and reloads the page, which applies it at start."""
    store_setting(app, "theme", theme)
    wait_for(lambda: app.js("return !!document.querySelector('[data-testid=\"empty-state\"]');"), 15, what="empty state")
    dark = app.js("return document.documentElement.classList.contains('dark');")
    assert dark is (theme == "dark"), (theme, dark)
    time.sleep(0.5)


def check_fresh_start_shows_empty_state(app):
    wait_for(lambda: main_visible(app), 30, what="main window shown by the page's ready report")
    assert "1200x800" in xwininfo_tree(os.environ)
    wait_for(lambda: app.js("return !!document.querySelector('[data-testid=\"empty-state\"]');"), 10,
             what="empty state")
    assert app.js("return document.documentElement.classList.contains('dark');") is True
    text = app.js("return document.querySelector('[data-testid=\"empty-state\"]').innerText;")
    for expected in ("Drop or paste a screenshot", "Ctrl+Alt+1", "Ctrl+Alt+2", "Ctrl+V"):
        assert expected in text, text
    time.sleep(0.5)
    shot(app, "main-empty-dark.png")

    set_theme(app, "light")
    shot(app, "main-empty-light.png")
    set_theme(app, "dark")

    app.js("window.dispatchEvent(new KeyboardEvent('keydown', {key: 'm', bubbles: true}));")
    box = "document.querySelector('[data-testid=\"canvas-box\"]')"
    app.js(box + ".dispatchEvent(new MouseEvent('mouseover', {bubbles: true}));")
    wait_for(lambda: app.js("return !!document.querySelector('[data-testid=\"minimal-mode-hint\"]');"), 5,
             what="minimal-mode hint")
    time.sleep(0.4)
    shot(app, "main-minimal.png")
    app.js("window.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true}));")

    app.js("const dt = new DataTransfer(); dt.items.add(new File(['x'], 'shot.png', {type: 'image/png'}));"
           "document.body.dispatchEvent(new DragEvent('dragenter', {bubbles: true, cancelable: true, dataTransfer: dt}));")
    wait_for(lambda: app.js("return !!document.querySelector('[data-testid=\"drop-overlay\"]');"), 5,
             what="drop overlay")
    time.sleep(0.4)
    shot(app, "main-drop-overlay.png")
    app.js("document.body.dispatchEvent(new DragEvent('drop', {bubbles: true, cancelable: true,"
           " dataTransfer: new DataTransfer()}));")
    print("fresh start: main shown with the empty state")


def check_tray_screen_capture(app, watcher, item):
    tray_click(watcher, item, "Capture Screen")
    wait_for(lambda: app.js("return !!document.querySelector('[data-testid=\"monitor-picker\"]');"), 15,
             what="monitor picker")
    entries = wait_for(lambda: app.js("return [...document.querySelectorAll('[data-monitor-target]')]"
                                      ".map((b) => [b.dataset.monitorTarget, b.innerText]);") or None, 15,
                       what="monitor list")
    assert [e[0] for e in entries][0] == "all", entries
    wait_for(lambda: main_visible(app), 10, what="main shown for the choice")
    time.sleep(0.8)
    shot(app, "main-monitor-picker.png")
    second = next(target for target, text in entries if "DUMMY1" in text)
    app.js("document.querySelector('[data-monitor-target=\"%s\"]').click();" % second)
    # The green test window sits at 2100,400 on the second monitor (origin 1920,0).
    image = editor_image(app, 2100 - 1920 + 20, 400 + 20)
    assert (image["width"], image["height"]) == (1920, 1080), image
    assert image["rgb"] == [0, 170, 0], image
    wait_for(lambda: ok(app.invoke("capture_status")) is None, 10, what="session released")
    wait_for(lambda: main_visible(app), 10, what="main shown again")
    print("tray capture screen: monitor picker, second monitor in the editor, session released")
    return image["src"]


def check_tray_window_capture(app, watcher, item, previous):
    tray_click(watcher, item, "Capture Window")
    wait_for(lambda: app.js("return !!document.querySelector('[data-testid=\"window-picker\"]');"), 15,
             what="window picker")
    titles = wait_for(lambda: app.js("return [...document.querySelectorAll('[data-window-id]')]"
                                     ".map((b) => b.innerText);") or None, 15, what="window list")
    assert any("Left_test_window" in t for t in titles) and any("Right_test_window" in t for t in titles), titles
    wait_for(lambda: app.js("return !document.querySelector('[data-window-id]').innerText.startsWith('...');"), 10,
             what="thumbnails")
    time.sleep(0.3)
    shot(app, "main-window-picker.png")
    app.js("const row = [...document.querySelectorAll('[data-window-id]')]"
           ".find((b) => b.innerText.includes('Left_test_window'));"
           "row.dispatchEvent(new MouseEvent('dblclick', {bubbles: true}));")
    image = editor_image(app, 10, 10, previous)
    assert (image["width"], image["height"]) == (500, 300), image
    assert image["rgb"] == [170, 0, 0], image
    wait_for(lambda: ok(app.invoke("capture_status")) is None, 10, what="session released")
    assert not app.js("return !!document.querySelector('[data-testid=\"window-picker\"]');")
    # The stage draws it: the middle of the canvas box is the middle of the fitted capture. On a busy
    # machine the stage may draw a while after the image arrived: photographed until it shows.
    started = time.monotonic()

    def drawn():
        path = shot(app, "main-window-captured.png")
        left, top, w, h = app.js("const r = document.querySelector('[data-testid=\"canvas-box\"]')"
                                 ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height];")
        seen.append(Rgb(path).at(round(left + w / 2), round(top + h / 2)))
        return near(seen[-1], (170, 0, 0))

    seen = []
    try:
        wait_for(drawn, 20, step=0.2, what="the captured window drawn on the stage")
    except AssertionError as e:
        raise AssertionError("%s; canvas centre %r" % (e, seen[-1:])) from None
    print("captured window drawn %.2f s after its image arrived" % (time.monotonic() - started))
    print("tray capture window: window picker, red test window in the editor, session released")


def main():
    with App() as app:
        app.switch_to_label("main")
        app.wait_loaded()
        check_fresh_start_shows_empty_state(app)

    helper, ids = show_windows(["Left_test_window 200 150 500 300 aa0000 m",
                                "Right_test_window 2100 400 640 480 00aa00 m"])
    try:
        assert window_geometry(os.environ, ids[0])["width"] == 500
        with SniWatcher() as watcher, App() as app:
            app.switch_to_label("main")
            app.wait_loaded()
            wait_for(lambda: main_visible(app), 30, what="main shown")
            item = wait_for(lambda: watcher.registered() and watcher.registered()[-1], 30, what="tray item")
            src = check_tray_screen_capture(app, watcher, item)
            check_tray_window_capture(app, watcher, item, src)
    finally:
        helper.stdin.close()
        helper.wait(10)


if __name__ == "__main__":
    main()
