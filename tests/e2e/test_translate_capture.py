#!/usr/bin/env python3
"""Capture-and-translate end to end on two monitors (Xorg dummy, openbox, a
test tray host), with the translate endpoint on a loopback HTTPS host:

- the tray's "Translate Screen" opens the overlays; a drag over a line of
  text on the second monitor opens the popup beside the selection on that
  monitor, the text is recognised and translated, and the popup shows the
  translation (screenshot); the capture session is released.
- the editor's OCR dialog: its Translate button hands the recognised text
  to the same translation client, and the translation dialog shows the
  answer."""

import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "lib"))

from app import App, ROOT, screenshot_root, wait_for, window_geometry  # noqa: E402
from loopback_host import read_requests, start_server  # noqa: E402
from main_page import drag, ok, overlays, paste_png, tray_click, xdotool  # noqa: E402
from sni_watcher import SniWatcher  # noqa: E402
from translation_popup import popup_text, popup_window  # noqa: E402

ARTIFACTS = os.path.join(ROOT, "build", "screenshots", "translate-capture")
TEXT = "Hello Quorvane"
TRANSLATED = "de:" + TEXT  # what the loopback host answers for German
POPUP = "translation-popup"
# The text window stands on the second monitor (DUMMY1 begins at x 1920).
WIN_X, WIN_Y, WIN_W, WIN_H = 2100, 300, 640, 160
# The drag, in desktop pixels.
SEL = (WIN_X + 10, WIN_Y + 20, WIN_X + WIN_W - 10, WIN_Y + WIN_H - 20)


def text_png(folder):
    path = os.path.join(folder, "line.png")
    subprocess.run(["convert", "-size", "%dx%d" % (WIN_W, WIN_H), "xc:white", "-fill", "black", "-pointsize", "48",
                    "-annotate", "+40+95", TEXT, path], check=True)
    return path


def show_text_window(path):
    proc = subprocess.Popen(["display", "-title", "translate_text_window", "-geometry", "+%d+%d" % (WIN_X, WIN_Y), path])
    wid = wait_for(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "translate_text_window"],
                                          capture_output=True, text=True).stdout.split() or None, 20,
                   what="the text window")[0]
    # openbox may place it elsewhere: move it where the drag will be.
    xdotool("windowmove", wid, str(WIN_X), str(WIN_Y))
    xdotool("windowraise", wid)
    time.sleep(0.5)
    return proc


def check_capture(app, watcher):
    item = wait_for(lambda: watcher.registered() and watcher.registered()[-1], 30, what="tray item")
    app.record("overlay-window-ready")
    app.record("translation-popup-ready")
    app.record("translation-result")
    tray_click(watcher, item, "Translate Screen")
    wait_for(lambda: {e["payload"]["windowLabel"] for e in app.recorded("overlay-window-ready")}
             >= {"region-overlay-0", "region-overlay-1"} or None, 90, what="both overlays ready")
    time.sleep(0.3)
    drag(*SEL)
    wait_for(lambda: not overlays(app) or None, 20, what="overlays closed")
    app.switch_to_label("main")
    wait_for(lambda: app.recorded("translation-popup-ready"), 30, what="translation-popup-ready")

    xid = wait_for(popup_window, 15, what="the popup's window")
    g = wait_for(lambda: (lambda g: g if g.get("map_state") == "IsViewable" else None)(
        window_geometry(os.environ, xid)), 10, what="the popup mapped")
    # Centred under the selection, 12 px below it, on the second monitor.
    x0, y0, x1, y1 = SEL
    want_x, want_y = (x0 + x1) // 2 - 220, y1 + 12
    assert g["width"] == 440 and g["height"] == 450, g
    assert abs(g["x"] - want_x) <= 2 and abs(g["y"] - want_y) <= 2, (g, want_x, want_y)

    results = wait_for(lambda: app.recorded("translation-result"), 150, step=0.5, what="the translation result")
    assert len(results) == 1, results
    payload = results[0]["payload"]
    assert " ".join(payload["sourceText"].split()) == TEXT, payload
    assert payload["translatedText"] == "de:" + payload["sourceText"], payload
    assert payload["targetLang"] == "de" and payload["provider"] == "google", payload
    app.switch_to_label(POPUP)
    wait_for(lambda: popup_text(app) == payload["translatedText"], 15, what="the translation in the popup")
    app.session.screenshot(os.path.join(ARTIFACTS, "popup.png"))
    screenshot_root(os.environ, os.path.join(ARTIFACTS, "desktop-with-popup.png"))
    app.switch_to_label("main")
    wait_for(lambda: ok(app.invoke("capture_status")) is None, 10, what="session released")
    assert ok(app.invoke("close_translation_popup")) is None
    print("tray translate capture: popup at %d,%d on the second monitor showing %r" % (g["x"], g["y"],
                                                                                      payload["translatedText"]))


def check_ocr_dialog_translate(app, png):
    app.switch_to_label("main")
    with open(png, "rb") as f:
        paste_png(app, f.read(), timeout=30)
    app.js("document.querySelector('[data-action=\"ocr\"]').click();")
    wait_for(lambda: app.js("return document.querySelector('[data-ocr-state]')?.dataset.ocrState === 'text';"), 150,
             step=0.5, what="the OCR dialog with text")
    app.js("[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Translate').click();")
    box = wait_for(lambda: app.js("const b = document.querySelector('[data-testid=\"translation-box\"]');"
                                  " return b && b.textContent.includes('de:') ? b.textContent : null;"), 30,
                   what="the translation dialog's answer")
    assert " ".join(box.split()).endswith(TRANSLATED), box
    assert not app.js("return !!document.querySelector('[data-ocr-state]');"), "the OCR dialog stayed open"
    screenshot_root(os.environ, os.path.join(ARTIFACTS, "ocr-dialog-translated.png"))
    print("OCR dialog: Translate showed %r in the translation dialog" % " ".join(box.split()))


def main():
    os.makedirs(ARTIFACTS, exist_ok=True)
    server, info = start_server()
    env = dict(os.environ)
    env["QUORVANE_TRANSLATE_HOST"] = "127.0.0.1:%d" % info["port"]
    env["QUORVANE_TRANSLATE_CA_FILE"] = info["ca"]
    env["no_proxy"] = env["NO_PROXY"] = "127.0.0.1,localhost"
    try:
        with tempfile.TemporaryDirectory() as folder:
            png = text_png(folder)
            viewer = show_text_window(png)
            try:
                with SniWatcher() as watcher, App(env=env) as app:
                    app.switch_to_label("main")
                    app.wait_loaded()
                    wait_for(lambda: ok(app.invoke("plugin:window|is_visible")) is True, 30, what="main shown")
                    # The capture flow reads the target from local storage afresh and keeps it for the page.
                    app.js("const v = JSON.parse(localStorage.getItem('quorvane-settings')) || {state: {}, version: 16};"
                           "v.state.translationTargetLanguage = 'de';"
                           "localStorage.setItem('quorvane-settings', JSON.stringify(v));")
                    check_capture(app, watcher)
                    check_ocr_dialog_translate(app, png)
            finally:
                viewer.terminate()
                viewer.wait(10)
    finally:
        requests = read_requests(server)
    web = [r for r in requests if r["path"].startswith("/translate_a/single?")]
    assert len(web) == 2, requests
    assert all("&tl=de&" in r["path"] for r in web), web
    print("translate capture end-to-end: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
