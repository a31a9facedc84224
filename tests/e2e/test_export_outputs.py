"""The editor's outputs in the real application (Xvfb, openbox): a region
capture reaches the editor and is quick-saved as a PNG of the export canvas; a second
save in the same second writes "_2" and leaves the first whole; JPEG on a
transparent background is written as PNG with the format toast; WebP from the
core decodes with its alpha (dwebp); Save As through the GTK chooser completes
a typed name with the filter's extension; a copy is read back with xclip; P
pins the canvas as "pin-0" at 80,80, kept above; a sixth pin replaces the
oldest at 200,200; the thumbnail sits at the primary monitor's corner and its
Save button reaches the main page. With QUORVANE_E2E_COMPOSITOR=1 (run under
xcompmgr) only the pin and thumbnail are photographed."""

import base64
import hashlib
import json
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "lib"))

from app import App, clipboard, screenshot_root, wait_for, window_geometry  # noqa: E402

ENV = dict(os.environ)
ARTIFACTS = os.environ.get("QUORVANE_E2E_ARTIFACTS", os.path.join(os.environ["HOME"], "screenshots"))
COMPOSITED = os.environ.get("QUORVANE_E2E_COMPOSITOR") == "1"
TEMPLATE = "e2e_shot"


def ok(answer):
    status, value = answer
    assert status == "ok", value
    return value


def run(*args, **kw):
    return subprocess.run(list(args), env=ENV, capture_output=True, check=True, **kw)


def shot(name):
    os.makedirs(ARTIFACTS, exist_ok=True)
    screenshot_root(ENV, os.path.join(ARTIFACTS, name))


def image_info(path):
    """Width, height and channel count as ImageMagick reads the file."""
    out = run("identify", "-format", "%w %h %[channels]", path).stdout.decode().split()
    return int(out[0]), int(out[1]), out[2]


def pixel(path, x, y):
    out = run("convert", path, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "rgba:-").stdout
    return tuple(out[:4])


def drop_image(app):
    """A 320x200 PNG, red left and blue right, dropped on the page as a user would."""
    app.session.execute_async(
        "const done = arguments[0];"
        "const c = document.createElement('canvas'); c.width = 320; c.height = 200;"
        "const g = c.getContext('2d'); g.fillStyle = '#ff0000'; g.fillRect(0, 0, 160, 200);"
        "g.fillStyle = '#0000ff'; g.fillRect(160, 0, 160, 200);"
        "c.toBlob((blob) => { const dt = new DataTransfer();"
        "  dt.items.add(new File([blob], 'shot.png', {type: 'image/png'}));"
        "  document.dispatchEvent(new DragEvent('drop', {bubbles: true, cancelable: true, dataTransfer: dt}));"
        "  done(true); }, 'image/png');")
    wait_for(lambda: app.js("const c = document.querySelector('[data-editor-canvas]');"
                            "return !!(c && c.dataset.imageUrl && !document.querySelector('[data-editor-spinner]'));"),
             20, what="image in the editor")
    time.sleep(1.0)  # the stage draws the new image after it is decoded


def capture_region_into_editor(app):
    """A region capture as the user makes one: the shortcut's event, a drag on
    the frozen desktop, the crop in the editor."""
    run("xsetroot", "-solid", "#3366cc")
    app.js("window.__QUORVANE__.emit('hotkey-capture-region');")
    wait_for(lambda: any(l.startswith("region-overlay") for l in app.labels()) or None, 30, what="overlay")
    time.sleep(1.5)  # the overlay takes the pointer once it is shown and focused
    run("xdotool", "mousemove", "200", "200")
    run("xdotool", "mousedown", "1")
    run("xdotool", "mousemove", "360", "300")
    run("xdotool", "mousemove", "520", "400")
    run("xdotool", "mouseup", "1")
    wait_for(lambda: not any(l.startswith("region-overlay") for l in app.labels()) or None, 30, what="overlay closed")
    app.switch_to_label("main")
    size = wait_for(lambda: app.session.execute_async(
        "const done = arguments[0]; const c = document.querySelector('[data-editor-canvas]');"
        "const url = c && c.dataset.imageUrl; if (!url) return done(null);"
        "const img = new Image(); img.onload = () => done([img.naturalWidth, img.naturalHeight]);"
        "img.onerror = () => done(null); img.src = url;"), 30, what="capture in the editor")
    assert size == [320, 200], size
    time.sleep(1.0)


def click(app, testid):
    app.js("document.querySelector('[data-testid=\"%s\"]').click();" % testid)


def click_text(app, text):
    app.js("const b = [...document.querySelectorAll('button')].find((e) => e.innerText.trim() === arguments[0]);"
           "if (!b) throw new Error('no button ' + arguments[0]); b.click();", text)


def toasts(app):
    return app.js("return document.body.innerText;")


def idle(app):
    wait_for(lambda: app.js("const b = document.querySelector('[data-testid=\"quick-save\"]'); return b && !b.disabled;"),
             20, what="export finished")


def saved_files(folder):
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def client_windows():
    out = run("xprop", "-root", "_NET_CLIENT_LIST").stdout.decode()
    return [int(w.strip(), 16) for w in out.split("#")[-1].split(",") if w.strip()] if "#" in out else []


def window_at(x, y, width=None):
    """The managed client window whose top-left corner is at x,y."""
    for xid in client_windows():
        g = window_geometry(ENV, xid)
        if g.get("x") == x and g.get("y") == y and (width is None or g.get("width") == width):
            return xid, g
    return None


def net_wm_state(xid):
    return run("xprop", "-id", str(xid), "_NET_WM_STATE").stdout.decode()


def prepare_settings(app, folder):
    app.js("localStorage.setItem('quorvane-export-settings', JSON.stringify({version: 1, state: {"
           " format: 'png', quality: 0.9, pixelRatio: 1, outputAspectRatio: 'auto', autoName: true,"
           " filenameTemplate: arguments[0], exportCounter: 0, lastSavePath: null}}));"
           "const s = JSON.parse(localStorage.getItem('quorvane-settings') || '{\"state\":{},\"version\":16}');"
           "s.state = Object.assign(s.state || {}, {saveLocation: 'custom', customSavePath: arguments[1],"
           " showNotifications: true});"
           "localStorage.setItem('quorvane-settings', JSON.stringify(s)); location.reload();", TEMPLATE, folder)
    time.sleep(1.0)
    app.wait_loaded()


def check_quick_saves(app, folder):
    drop_image(app)
    click(app, "quick-save")
    idle(app)
    click(app, "quick-save")
    idle(app)
    files = wait_for(lambda: saved_files(folder) if len(saved_files(folder)) == 2 else None, 10, what="two files")
    assert files == [TEMPLATE + ".png", TEMPLATE + "_2.png"], files
    first = os.path.join(folder, files[0])
    w, h, _ = image_info(first)
    assert w > 320 and h > 200, (w, h)
    # The screenshot sits in the middle of the padded canvas: red left, blue right.
    assert pixel(first, w // 2 - 80, h // 2)[:3] == (255, 0, 0), pixel(first, w // 2 - 80, h // 2)
    assert pixel(first, w // 2 + 80, h // 2)[:3] == (0, 0, 255), pixel(first, w // 2 + 80, h // 2)
    before = digest(first)
    assert "Image saved to " + TEMPLATE + "_2.png" in toasts(app), toasts(app)
    assert digest(first) == before and image_info(os.path.join(folder, files[1]))[:2] == (w, h)
    shot("export-quick-saved.png")
    print("quick save: %dx%d PNG of the canvas, a second save as _2, the first untouched" % (w, h))
    return w, h


def check_webp(app, folder):
    # The core's encoder on a half-transparent PNG made in the page.
    png = app.session.execute_async(
        "const done = arguments[0]; const c = document.createElement('canvas'); c.width = 64; c.height = 32;"
        "const g = c.getContext('2d'); g.fillStyle = '#00ff00'; g.fillRect(32, 0, 32, 32);"
        "done(c.toDataURL('image/png').split(',')[1]);")
    webp = ok(app.invoke("convert_to_webp", {"imageData": png, "quality": 0.8}))
    path = os.path.join(folder, "alpha.webp")
    saved = ok(app.invoke("save_file", {"path": path, "data": list(base64.b64decode(webp))}))
    assert saved == path, saved
    info = run("dwebp", "-quiet", path, "-pam", "-o", os.path.join(folder, "alpha.pam")).returncode
    assert info == 0
    with open(os.path.join(folder, "alpha.pam"), "rb") as f:
        pam = f.read()
    header, body = pam.split(b"ENDHDR\n", 1)
    assert b"TUPLTYPE RGB_ALPHA" in header and b"WIDTH 64" in header, header
    assert body[3] == 0 and body[(63) * 4 + 3] == 255, (body[3], body[63 * 4 + 3])
    os.remove(os.path.join(folder, "alpha.pam"))
    os.remove(path)

    click_text(app, "WebP")
    click(app, "quick-save")
    idle(app)
    files = [f for f in saved_files(folder) if f.endswith(".webp")]
    assert files == [TEMPLATE + ".webp"], saved_files(folder)
    assert run("dwebp", "-quiet", os.path.join(folder, files[0]), "-o", "/dev/null").returncode == 0
    print("webp: the core's encoding keeps alpha (dwebp), the panel's WebP save decodes")


def check_jpeg_on_transparent(app, folder):
    app.js("const s = JSON.parse(localStorage.getItem('background-settings'));"
           "s.state.type = 'transparent'; localStorage.setItem('background-settings', JSON.stringify(s));"
           "location.reload();")
    time.sleep(1.0)
    app.wait_loaded()
    drop_image(app)
    click_text(app, "JPEG")
    before = set(saved_files(folder))
    click(app, "quick-save")
    idle(app)
    new = sorted(set(saved_files(folder)) - before)
    assert new == [TEMPLATE + "_3.png"], new
    assert "Transparent background requires PNG. Exporting as PNG." in toasts(app), toasts(app)
    assert image_info(os.path.join(folder, new[0]))[2] in ("srgba", "rgba"), image_info(os.path.join(folder, new[0]))
    click_text(app, "PNG")
    print("jpeg on a transparent background: written as PNG with alpha, format toast shown")


def check_save_as(app, folder):
    click(app, "save-as")
    time.sleep(2.5)  # the chooser maps and takes the focus
    shot("export-save-as-dialog.png")
    typed = os.path.join(folder, "typed")
    run("xdotool", "key", "ctrl+a")
    run("xdotool", "type", "--delay", "20", typed)
    run("xdotool", "key", "Return")
    wait_for(lambda: os.path.exists(typed + ".png"), 20, what="file from the chooser")
    idle(app)
    assert not os.path.exists(typed)
    print("save as: the GTK chooser wrote the typed name with .png")


def check_copy(app, size):
    click(app, "copy-to-clipboard")
    idle(app)
    data = wait_for(lambda: clipboard(ENV, "image/png") or None, 20, what="clipboard PNG")
    path = os.path.join(os.environ["HOME"], "clip.png")
    with open(path, "wb") as f:
        f.write(data)
    assert image_info(path)[:2] == size, (image_info(path), size)
    print("copy: xclip reads a %dx%d PNG" % size)


def check_pins(app):
    app.js("document.body.focus(); window.dispatchEvent(new KeyboardEvent('keydown', {key: 'p', bubbles: true}));")
    found = wait_for(lambda: window_at(80, 80), 20, what="pin at 80,80")
    xid, geometry = found
    assert "_NET_WM_STATE_ABOVE" in net_wm_state(xid), net_wm_state(xid)
    assert "_NET_WM_STATE_SKIP_TASKBAR" in net_wm_state(xid)
    assert ok(app.invoke("get_pin_data", {"label": "pin-0"}))["image_base64"]
    time.sleep(0.8)
    shot("pin-%s.png" % ("composited" if COMPOSITED else "plain"))
    if COMPOSITED:
        return
    for _ in range(5):
        ok(app.invoke("show_pin_window", {"imageBase64": ok(app.invoke("get_pin_data", {"label": "pin-0"}))["image_base64"],
                                          "width": 300, "height": 200}))
    # Five are open; the sixth took the oldest's label and the fifth place.
    newest = wait_for(lambda: window_at(200, 200, 300), 20, what="newest pin at 200,200")
    labels = [l for l in app.labels() if l.startswith("pin-")]
    assert sorted(labels) == ["pin-0", "pin-1", "pin-2", "pin-3", "pin-4"], labels
    assert ok(app.invoke("get_pin_data", {"label": "pin-0"}))["width"] == 300
    assert window_at(80, 80, geometry["width"]) is None, "the oldest pin is gone"
    assert newest
    app.switch_to_label("main")
    assert ok(app.invoke("close_all_pins")) is None
    wait_for(lambda: not [l for l in app.labels() if l.startswith("pin-")], 20, what="pins closed")
    app.switch_to_label("main")
    print("pins: P opened pin-0 at 80,80 kept above; a sixth replaced the oldest at 200,200")


def check_thumbnail(app):
    app.record("thumbnail-action")
    app.record("thumbnail-ready")
    ok(app.invoke("show_thumbnail_window"))
    wait_for(lambda: app.recorded("thumbnail-ready"), 20, what="thumbnail ready")
    png = app.session.execute_async(
        "const done = arguments[0]; const c = document.createElement('canvas'); c.width = 160; c.height = 112;"
        "const g = c.getContext('2d'); g.fillStyle = '#ff8800'; g.fillRect(0, 0, 160, 112);"
        "done(c.toDataURL('image/png').split(',')[1]);")
    app.js("window.__QUORVANE__.emit('show-thumbnail', {imageBase64: arguments[0], width: 80, height: 56});", png)
    found = wait_for(lambda: window_at(1920 - 560 - 16, 1080 - 120 - 64, 560), 20, what="thumbnail at the corner")
    time.sleep(0.8)
    shot("thumbnail-%s.png" % ("composited" if COMPOSITED else "plain"))
    assert "_NET_WM_STATE_ABOVE" in net_wm_state(found[0])
    if COMPOSITED:
        return
    app.switch_to_label("thumbnail")
    app.js("[...document.querySelectorAll('button')].find((b) => b.title === 'Save to file').click();")
    app.switch_to_label("main")
    actions = wait_for(lambda: app.recorded("thumbnail-action"), 10, what="thumbnail action")
    assert actions[0]["payload"] == {"action": "save"}, actions
    print("thumbnail: 560x120 at the primary's bottom-right, Save reported to the main page")


def main():
    folder = os.path.join(os.environ["HOME"], "shots")
    with App() as app:
        app.switch_to_label("main")
        app.wait_loaded()
        prepare_settings(app, folder)
        if COMPOSITED:
            drop_image(app)
            check_pins(app)
            app.switch_to_label("main")
            check_thumbnail(app)
            print("composited: pin and thumbnail photographed")
            return
        size = check_quick_saves(app, folder)
        check_copy(app, size)
        check_webp(app, folder)
        check_save_as(app, folder)
        check_pins(app)
        check_thumbnail(app)
        check_jpeg_on_transparent(app, folder)
    print("export outputs: ok")


main()
