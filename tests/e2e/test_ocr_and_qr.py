#!/usr/bin/env python3
"""Text recognition and QR decoding in the real main page.

Fixtures are rendered here: a line of text with ImageMagick, QR codes with
qrencode, a blank image. Each is pasted into the editor, then:
- OCR opens the result dialog with the recognised text; Copy Text puts it on
  the clipboard (read back with xclip);
- Select turns on word selection: a click on the first word and a drag over
  the whole line select words by their boxes, and Copy Selected Text copies
  them;
- the blank image gives the dialog's no-text state and the Select toast;
- QR decodes a web address (Open URL offered) and plain text (not offered);
  an image without a code gives the "No QR Code" toast.

Every request of the web view goes through a proxy on the loopback that only
records and refuses. A deliberate fetch of an address the page policy admits
proves the proxy sees the page's traffic; after that, recognition and
decoding must not make a single request: the engine, its language data and
the QR worker all come from app://.
"""
import os
import socket
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "lib"))
from app import App, ROOT, clipboard as clipboard_bytes, wait_for  # noqa: E402
from main_page import paste_png  # noqa: E402

SHOTS = os.path.join(ROOT, "build", "screenshots", "ocr")
TEXT = "Hello Quorvane"
URL = "https://example.org/quorvane/path?x=1"
PLAIN = "plain quorvane text"
# The first scan creates the worker and compiles the engine; under load that takes a while.
SCAN_TIMEOUT = 150

# Viewport point of an image point while word selection is on: the layer sits at the image's offset.
IMAGE_POINT = """
const [x, y] = arguments;
const stage = window.Konva.stages.find((s) => s.container().closest('[data-editor-canvas]'));
const layer = stage.findOne('.ocr-text-selection-layer');
if (!layer) return null;
const box = stage.container().getBoundingClientRect();
const s = stage.scaleX();
return [box.left + stage.x() + (layer.x() + x) * s, box.top + stage.y() + (layer.y() + y) * s];
"""


class ProxyTrap:
    """An HTTP proxy on the loopback that records every request line and answers 403."""

    def __init__(self):
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(16)
        self.port = self.sock.getsockname()[1]
        self.lines = []
        self.lock = threading.Lock()
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            with conn:
                conn.settimeout(5)
                try:
                    line = conn.recv(4096).split(b"\r\n", 1)[0].decode("latin-1")
                    with self.lock:
                        self.lines.append(line)
                    conn.sendall(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
                except OSError:
                    pass

    def seen(self):
        with self.lock:
            return list(self.lines)

    def clear(self):
        with self.lock:
            self.lines.clear()

    def close(self):
        self.sock.close()


def render_fixtures(folder):
    paths = {name: os.path.join(folder, name + ".png") for name in ("text", "url", "plain", "blank")}
    subprocess.run(["convert", "-pointsize", "48", "label:" + TEXT, paths["text"]], check=True)
    subprocess.run(["convert", "-size", "400x200", "xc:white", paths["blank"]], check=True)
    subprocess.run(["qrencode", "-s", "8", "-o", paths["url"], URL], check=True)
    subprocess.run(["qrencode", "-s", "8", "-o", paths["plain"], PLAIN], check=True)
    return paths


class Page:
    def __init__(self, app):
        self.app, self.image = app, None

    def js(self, body, *args):
        return self.app.session.execute(body, *args)

    def paste(self, path):
        with open(path, "rb") as f:
            self.image = paste_png(self.app, f.read(), self.image, timeout=20)

    def element(self, css):
        found = self.app.session.cmd("POST", "/element", {"using": "css selector", "value": css})
        return next(iter(found.values()))

    def click(self, css):
        """A real click through the driver: the clipboard needs the user's gesture."""
        self.app.session.cmd("POST", "/element/%s/click" % self.element(css), {})

    def pointer(self, actions):
        self.app.session.cmd("POST", "/actions", {"actions": [
            {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": actions}]})
        self.app.session.cmd("DELETE", "/actions")

    @staticmethod
    def at(point):
        return {"type": "pointerMove", "x": int(round(point[0])), "y": int(round(point[1])), "origin": "viewport", "duration": 0}

    def shot(self, name):
        """A screenshot once two more frames have been painted."""
        self.app.session.execute_async("const done = arguments[arguments.length - 1];"
                                       "requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 100)));")
        self.app.session.screenshot(os.path.join(SHOTS, name))

    def text(self):
        return self.js("return document.body.innerText;")

    def press_escape(self):
        self.app.session.cmd("POST", "/actions", {"actions": [{"type": "key", "id": "keyboard", "actions": [
            {"type": "keyDown", "value": "\ue00c"}, {"type": "keyUp", "value": "\ue00c"}]}]})
        self.app.session.cmd("DELETE", "/actions")

    def ocr_state(self):
        return wait_for(lambda: self.js("return document.querySelector('[data-ocr-state]')?.dataset.ocrState ?? null;"),
                        SCAN_TIMEOUT, step=0.5, what="the OCR dialog")

    def clear_toasts(self):
        self.js("document.querySelectorAll('[data-toast-id] button[aria-label=\"Close\"]').forEach((b) => b.click());")


def clipboard(env):
    return clipboard_bytes(env).decode("utf-8", "replace")


def words_of(text):
    return " ".join(text.split())


def check_ocr_dialog(page, paths):
    page.paste(paths["text"])
    page.click('[data-action="ocr"]')
    assert page.ocr_state() == "text", page.text()
    found = page.js("return document.querySelector('textarea[aria-label=\"Extracted text\"]').value;")
    assert words_of(found) == TEXT, found
    assert "Text extracted from image" in page.text()
    page.shot("ocr-dialog.png")
    subprocess.run(["xclip", "-selection", "clipboard"], input=b"before", check=True, timeout=10)
    page.click('[data-action="copy-ocr-text"]')
    wait_for(lambda: words_of(clipboard(page.app.env)) == TEXT or None, 10, what="the text on the clipboard")
    page.press_escape()
    wait_for(lambda: page.js("return !document.querySelector('[data-ocr-state]');"), 5, what="Escape to close the dialog")
    print("OCR: the dialog shows %r; Copy Text put it on the clipboard; Escape closed it" % found)


def check_word_selection(page):
    page.click('[data-action="text-select"]')
    first = wait_for(lambda: page.js(IMAGE_POINT, 60, 32), SCAN_TIMEOUT, step=0.5, what="word selection on")
    page.pointer([page.at(first), {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}])
    wait_for(lambda: page.js("return !!document.querySelector('[data-action=\"copy-selected-text\"]');"), 5,
             what="Copy Selected Text after a click on a word")
    page.shot("word-selected.png")
    page.click('[data-action="copy-selected-text"]')
    wait_for(lambda: clipboard(page.app.env).strip() == "Hello" or None, 10, what="the clicked word on the clipboard")

    start, end = page.js(IMAGE_POINT, 1, 1), page.js(IMAGE_POINT, 335, 61)
    moves = [page.at((start[0] + (end[0] - start[0]) * i / 4, start[1] + (end[1] - start[1]) * i / 4)) for i in range(1, 5)]
    page.pointer([page.at(start), {"type": "pointerDown", "button": 0}] + moves + [{"type": "pointerUp", "button": 0}])
    wait_for(lambda: page.js("return !!document.querySelector('[data-action=\"copy-selected-text\"]');"), 5,
             what="Copy Selected Text after a drag")
    page.shot("words-dragged.png")
    page.click('[data-action="copy-selected-text"]')
    wait_for(lambda: words_of(clipboard(page.app.env)) == TEXT or None, 10, what="the dragged words on the clipboard")
    page.click('[data-action="text-select"]')
    print("Select: a click on the first word copied 'Hello', a drag over the line copied %r" % TEXT)


def check_blank(page, paths):
    page.paste(paths["blank"])
    page.click('[data-action="ocr"]')
    assert page.ocr_state() == "empty", page.text()
    assert "No Text Found" in page.text() and "No text was detected in the image" in page.text()
    page.press_escape()
    page.clear_toasts()
    page.click('[data-action="text-select"]')
    wait_for(lambda: "No text detected in image" in page.text() or None, SCAN_TIMEOUT, what="the Select toast")
    assert page.js("return document.querySelector('[data-action=\"text-select\"]').getAttribute('aria-pressed');") == "false"
    print("blank image: the dialog's no-text state; Select shows 'No text detected in image' and stays off")


def qr_dialog(page):
    return wait_for(lambda: page.js("return document.querySelector('[data-qr-text]')?.textContent ?? null;"), 30,
                    what="the QR dialog")


def close_qr(page):
    page.press_escape()
    assert page.js("return !!document.querySelector('[data-qr-text]');"), "Escape closed the QR dialog"
    page.click('[role="dialog"] button[aria-label="Close"]')
    wait_for(lambda: page.js("return !document.querySelector('[data-qr-text]');"), 5, what="the QR dialog to close")


def has_open_url(page):
    return page.js("return [...document.querySelectorAll('[role=\"dialog\"] button')].some((b) => b.textContent === 'Open URL');")


def check_qr(page, paths):
    page.paste(paths["url"])
    page.click('[data-action="qr"]')
    assert qr_dialog(page) == URL
    assert "QR Code Detected" in page.text()
    assert has_open_url(page), "no Open URL for a web address"
    page.shot("qr-dialog.png")
    close_qr(page)

    page.paste(paths["plain"])
    page.click('[data-action="qr"]')
    assert qr_dialog(page) == PLAIN
    assert not has_open_url(page), "Open URL offered for plain text"
    close_qr(page)

    page.clear_toasts()
    page.paste(paths["text"])
    page.click('[data-action="qr"]')
    wait_for(lambda: "No QR Code" in page.text() or None, 30, what="the No QR Code toast")
    assert "No QR code found in the image" in page.text()
    print("QR: the address with Open URL, plain text without it, no code gives the 'No QR Code' toast")


def main():
    os.makedirs(SHOTS, exist_ok=True)
    trap = ProxyTrap()
    proxy = "http://127.0.0.1:%d" % trap.port
    env = dict(os.environ)
    for name in ("http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"):
        env[name] = proxy
    # The driver reaches the browser on the loopback, never through the proxy.
    env["no_proxy"] = env["NO_PROXY"] = "localhost,127.0.0.1,::1"
    with tempfile.TemporaryDirectory() as folder:
        paths = render_fixtures(folder)
        with App(env=env) as app:
            app.switch_to_label("main")
            app.wait_loaded()
            page = Page(app)
            wait_for(lambda: page.js("return !!document.querySelector('[data-testid=\"canvas-box\"]');"), 20,
                     what="the editor")
            # The proxy must see what the page fetches, or its silence later proves nothing.
            app.session.execute_async("const done = arguments[arguments.length - 1];"
                                      "fetch('https://fonts.googleapis.com/css?family=Inter').then(() => done(1), () => done(0));")
            wait_for(lambda: any("fonts.googleapis.com" in line for line in trap.seen()) or None, 20,
                     what="the proxy to see the page's own request (%r)" % trap.seen())
            trap.clear()

            check_ocr_dialog(page, paths)
            check_word_selection(page)
            check_blank(page, paths)
            check_qr(page, paths)
            assert trap.seen() == [], "requests left app:// during recognition: %r" % trap.seen()
            print("no request left app:// while recognising and decoding")
    trap.close()


if __name__ == "__main__":
    main()
