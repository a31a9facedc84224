"""The editor's outputs in the real application (Xvfb, openbox): a region
capture reaches the editor and is quick-saved as a PNG of the export canvas; a
second save in the same second writes "_2" and leaves the first whole; the copy
read back with xclip is the same picture; Ctrl+S and Ctrl+C save and copy;
WebP from the core decodes with its alpha (dwebp); Save As through the GTK
chooser completes a typed name with the filter's extension; P pins the canvas
as "pin-0" at 80,80, kept above and drawn on the screen; a sixth pin replaces
the oldest at 200,200; a beautify capture shows the thumbnail at the primary
monitor's corner and a real click on its Save writes the beautified image;
JPEG on a transparent background is written as PNG with the format toast.
With QUORVANE_E2E_COMPOSITOR=1 (run under xcompmgr) only the pin and the
thumbnail are checked on the screen and photographed."""

import base64
import hashlib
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
DESKTOP = (0x33, 0x66, 0xcc)
BEAUTIFY = (0xcc, 0x66, 0x33)


def ok(answer):
    status, value = answer
    assert status == "ok", value
    return value


def run(*args, **kw):
    return subprocess.run(list(args), env=ENV, capture_output=True, check=True, **kw)


def run_ok(*args):
    """Standard output of a command, or None when it fails (a search that finds nothing)."""
    out = subprocess.run(list(args), env=ENV, capture_output=True, text=True)
    return out.stdout.strip() if out.returncode == 0 and out.stdout.strip() else None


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
    wait_booted(app)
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


def set_desktop(colour):
    """Paints the desktop; answers the colour the screen shows there, which a
    compositor keeps at its own grey."""
    run("xsetroot", "-solid", "#%02x%02x%02x" % colour)
    return tuple(screen_region(40, 1040, 1, 1)[:3])


def select_region(app, event, colour):
    """A capture as the user makes one: the shortcut's event, a drag of 320x200
    on the frozen desktop, painted `colour` beforehand. Answers the colour captured."""
    shown = set_desktop(colour)
    assert shown == colour or COMPOSITED, shown
    app.switch_to_label("main")
    app.record("overlay-window-ready")
    app.js("window.__QUORVANE__.emit(arguments[0]);", event)
    # The overlay reports ready once it has drawn the frozen desktop and holds the pointer.
    wait_for(lambda: app.recorded("overlay-window-ready"), 30, what="overlay ready")
    run("xdotool", "mousemove", "200", "200")
    run("xdotool", "mousedown", "1")
    run("xdotool", "mousemove", "360", "300")
    run("xdotool", "mousemove", "520", "400")
    run("xdotool", "mouseup", "1")
    wait_for(lambda: not any(l.startswith("region-overlay") for l in app.labels()) or None, 30, what="overlay closed")
    app.switch_to_label("main")
    return shown


def capture_region_into_editor(app):
    """Answers the colour of the captured desktop."""
    shown = select_region(app, "hotkey-capture-region", DESKTOP)
    size = wait_for(lambda: app.session.execute_async(
        "const done = arguments[0]; const c = document.querySelector('[data-editor-canvas]');"
        "const url = c && c.dataset.imageUrl; if (!url) return done(null);"
        "const img = new Image(); img.onload = () => done([img.naturalWidth, img.naturalHeight]);"
        "img.onerror = () => done(null); img.src = url;"), 30, what="capture in the editor")
    assert size == [320, 200], size
    wait_for(lambda: app.js("return !!document.querySelector('[data-testid=\"quick-save\"]');"), 20,
             what="export panel")
    return shown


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


def wait_booted(app):
    """The main page's layout is mounted and its listeners are live."""
    app.wait_loaded()
    wait_for(lambda: app.js("return !!document.querySelector('[data-testid=\"editor-layout\"]');"), 30,
             what="main page mounted")


SEED = ("const [template, folder] = arguments;"
        "localStorage.setItem('quorvane-export-settings', JSON.stringify({version: 1, state: {"
        " format: 'png', quality: 0.9, pixelRatio: 1, outputAspectRatio: 'auto', autoName: true,"
        " filenameTemplate: template, exportCounter: 0, lastSavePath: null}}));"
        "const s = JSON.parse(localStorage.getItem('quorvane-settings') || '{\"state\":{},\"version\":16}');"
        "s.state = Object.assign(s.state || {}, {saveLocation: 'custom', customSavePath: folder,"
        " showNotifications: true, closeAfterCopy: false});"
        "localStorage.setItem('quorvane-settings', JSON.stringify(s));")
SEEDED = ("const s = JSON.parse(localStorage.getItem('quorvane-settings') || '{}').state || {};"
          "return s.customSavePath === arguments[0] && s.closeAfterCopy === false;")


def prepare_settings(app, folder):
    """Saves into `folder` under the test's template. The booting page writes
    its whole settings record back now and then (a late reply of the core):
    seed, reload so the stores read the seed, and again until the reloaded
    page holds it."""
    wait_booted(app)
    for _ in range(5):
        app.js(SEED, TEMPLATE, folder)
        time.sleep(1.5)
        if not app.js(SEEDED, folder):
            continue
        app.js("location.reload();")
        time.sleep(1.0)
        wait_booted(app)
        time.sleep(1.5)
        if app.js(SEEDED, folder):
            return
    raise AssertionError("the page kept writing its own settings: %s" % app.js("return localStorage.getItem('quorvane-settings');"))


def check_quick_saves(app, folder, left, right):
    click(app, "quick-save")
    idle(app)
    click(app, "quick-save")
    idle(app)
    files = wait_for(lambda: saved_files(folder) if len(saved_files(folder)) == 2 else None, 10, what="two files")
    assert files == [TEMPLATE + ".png", TEMPLATE + "_2.png"], files
    first = os.path.join(folder, files[0])
    w, h, _ = image_info(first)
    assert w > 320 and h > 200, (w, h)
    # The screenshot sits in the middle of the padded canvas.
    assert pixel(first, w // 2 - 80, h // 2)[:3] == left, pixel(first, w // 2 - 80, h // 2)
    assert pixel(first, w // 2 + 80, h // 2)[:3] == right, pixel(first, w // 2 + 80, h // 2)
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
    click_text(app, "PNG")
    print("webp: the core's encoding keeps alpha (dwebp), the panel's WebP save decodes")


def check_jpeg_on_transparent(app, folder):
    app.js("const s = JSON.parse(localStorage.getItem('background-settings') || '{\"state\":{}}');"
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
    assert len(new) == 1 and new[0].startswith(TEMPLATE + "_") and new[0].endswith(".png"), new
    assert "Transparent background requires PNG. Exporting as PNG." in toasts(app), toasts(app)
    written = os.path.join(folder, new[0])
    assert image_info(written)[2] in ("srgba", "rgba"), image_info(written)
    assert pixel(written, 0, 0)[3] == 0, pixel(written, 0, 0)
    assert app.js("return JSON.parse(localStorage.getItem('quorvane-export-settings')).state.format;") == "jpeg"
    click_text(app, "PNG")
    print("jpeg on a transparent background: written as PNG with alpha, format toast shown")


def check_save_as(app, folder):
    click(app, "save-as")
    # Typing goes to the chooser once it is mapped and holds the keyboard.
    chooser = wait_for(lambda: run_ok("xdotool", "search", "--onlyvisible", "--name", "^Save File$"), 20,
                       what="the save chooser")
    wait_for(lambda: run_ok("xdotool", "getactivewindow") in chooser.split(), 10, what="the chooser active")
    shot("export-save-as-dialog.png")
    typed = os.path.join(folder, "typed")
    run("xdotool", "key", "ctrl+a")
    run("xdotool", "type", "--delay", "20", typed)
    run("xdotool", "key", "Return")
    wait_for(lambda: os.path.exists(typed + ".png"), 20, what="file from the chooser")
    idle(app)
    assert not os.path.exists(typed)
    print("save as: the GTK chooser wrote the typed name with .png")


def check_copy(app, folder, size):
    """The copy is the same render as the quick save: read back with xclip, pixel for pixel."""
    click(app, "copy-to-clipboard")
    idle(app)
    data = wait_for(lambda: clipboard(ENV, "image/png") or None, 20, what="clipboard PNG")
    path = os.path.join(os.environ["HOME"], "clip.png")
    with open(path, "wb") as f:
        f.write(data)
    assert image_info(path)[:2] == size, (image_info(path), size)
    assert differing_pixels(path, os.path.join(folder, TEMPLATE + ".png")) == 0
    print("copy: xclip reads the %dx%d PNG the quick save wrote" % size)


def clear_clipboard():
    """Takes the clipboard with empty text; xclip serves it until the app copies."""
    subprocess.run(["xclip", "-selection", "clipboard", "-i", "/dev/null"], env=ENV, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for(lambda: not clipboard(ENV, "image/png"), 10, what="clipboard cleared")


def differing_pixels(a, b):
    out = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], env=ENV, capture_output=True, text=True)
    return int(float(out.stderr.split()[0]))


def check_editor_keys(app, folder, size):
    """The settings' save and copy keys (Ctrl+S, Ctrl+C) typed into the main window."""
    focus_main(app)
    before = set(saved_files(folder))
    run("xdotool", "key", "ctrl+s")
    new = wait_for(lambda: sorted(set(saved_files(folder)) - before) or None, 20, what="file from Ctrl+S")
    assert new == [TEMPLATE + "_3.png"], new
    idle(app)
    clear_clipboard()
    run("xdotool", "key", "ctrl+c")
    data = wait_for(lambda: clipboard(ENV, "image/png") or None, 20, what="clipboard PNG from Ctrl+C")
    path = os.path.join(os.environ["HOME"], "clip-key.png")
    with open(path, "wb") as f:
        f.write(data)
    assert image_info(path)[:2] == size
    idle(app)
    print("keys: Ctrl+S quick-saved %s, Ctrl+C copied the canvas" % new[0])


def main_window(app):
    """The managed window of the main page: the one of the page's size."""
    app.switch_to_label("main")
    size = app.js("return [window.innerWidth, window.innerHeight];")
    found = [w for w in client_windows() if [window_geometry(ENV, w).get(k) for k in ("width", "height")] == size]
    assert len(found) == 1, (size, [(w, window_geometry(ENV, w)) for w in client_windows()])
    return found[0]


def focus_main(app):
    xid = main_window(app)
    run("xdotool", "windowactivate", "--sync", str(xid))
    wait_for(lambda: run_ok("xdotool", "getactivewindow") == str(xid), 10, what="main window active")
    app.switch_to_label("main")


def screen_region(x, y, w, h):
    """The root window's pixels in a rectangle, RGB bytes, as the X server shows them."""
    return run("import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "-depth", "8", "rgb:-").stdout


def wait_painted(x, y, w, h, colour, what, fraction=0.5):
    """Until most of the rectangle shows `colour` on the screen: a window can map
    before the web view has drawn into it."""
    def painted():
        data = screen_region(x, y, w, h)
        hits = sum(1 for i in range(0, len(data) - 2, 3)
                   if all(abs(data[i + k] - colour[k]) <= 8 for k in range(3)))
        return hits >= fraction * w * h
    try:
        wait_for(painted, 30, step=0.5, what=what)
    except AssertionError:
        shot("not-painted.png")
        raise


def check_pins(app, captured):
    """P in the editor pins the canvas; five pins at most, the sixth takes the oldest's place."""
    set_desktop((0x20, 0x20, 0x20))
    focus_main(app)
    run("xdotool", "key", "p")
    xid, geometry = wait_for(lambda: window_at(80, 80), 20, what="pin at 80,80")
    state = net_wm_state(xid)
    assert "_NET_WM_STATE_ABOVE" in state and "_NET_WM_STATE_SKIP_TASKBAR" in state, state
    assert ok(app.invoke("get_pin_data", {"label": "pin-0"}))["image_base64"]
    # The pin shows the captured desktop over a dark one, with or without a compositor.
    w, h = geometry["width"], geometry["height"]
    wait_painted(80 + w // 4, 80 + h // 4, w // 2, h // 2, captured, "the pin's picture on the screen")
    shot("pin-%s.png" % ("composited" if COMPOSITED else "plain"))
    if COMPOSITED:
        return
    image = ok(app.invoke("get_pin_data", {"label": "pin-0"}))["image_base64"]
    for _ in range(5):
        ok(app.invoke("show_pin_window", {"imageBase64": image, "width": 300, "height": 200}))
    # Five are open; the sixth took the oldest's label and the fifth place.
    wait_for(lambda: window_at(200, 200, 300), 20, what="newest pin at 200,200")
    labels = [l for l in app.labels() if l.startswith("pin-")]
    assert sorted(labels) == ["pin-0", "pin-1", "pin-2", "pin-3", "pin-4"], labels
    assert ok(app.invoke("get_pin_data", {"label": "pin-0"}))["width"] == 300
    wait_for(lambda: window_at(80, 80, w) is None, 10, what="the oldest pin gone")
    app.switch_to_label("main")
    assert ok(app.invoke("close_all_pins")) is None
    wait_for(lambda: not [l for l in app.labels() if l.startswith("pin-")], 20, what="pins closed")
    app.switch_to_label("main")
    print("pins: P opened pin-0 at 80,80 kept above and drawn; a sixth replaced the oldest at 200,200")


THUMB_X, THUMB_Y = 1920 - 560 - 16, 1080 - 120 - 64


def check_thumbnail(app, folder):
    """A beautify capture copies the canvas and shows the thumbnail at the primary
    monitor's corner; a real click on its Save writes that image."""
    app.record("thumbnail-action")
    main = main_window(app)
    before = set(saved_files(folder))
    clear_clipboard()
    captured = select_region(app, "hotkey-capture-beautify", colour=BEAUTIFY)
    desktop = set_desktop(BEAUTIFY)
    xid, geometry = wait_for(lambda: window_at(THUMB_X, THUMB_Y, 560), 30, what="thumbnail at the corner")
    assert geometry["height"] == 120, geometry
    assert "_NET_WM_STATE_ABOVE" in net_wm_state(xid)
    # The pointer rests on it at once, or it leaves after five seconds.
    run("xdotool", "mousemove", str(THUMB_X + 540), str(THUMB_Y + 90))
    app.switch_to_label("thumbnail")
    # A row drawn under a pointer that is already there is not hovered until
    # the pointer moves, so it moves by a pixel until the page sees it.
    nudge = [0]

    def hovered():
        row = app.js("const e = document.querySelector('[data-testid=\"thumbnail\"]'); if (!e) return null;"
                     "const r = e.getBoundingClientRect(); return [r.right - 12, r.bottom - 12];")
        if not row:
            return False
        nudge[0] ^= 1
        run("xdotool", "mousemove", str(THUMB_X + int(row[0]) - nudge[0]), str(THUMB_Y + int(row[1])))
        return app.js("return document.querySelector('.thumbnail-hovered') !== null;")

    wait_for(hovered, 20, what="thumbnail hovered")
    # The beautified copy ends with the main window out of the way.
    wait_for(lambda: window_geometry(ENV, main).get("map_state") != "IsViewable", 30, what="main window hidden")
    copied = wait_for(lambda: clipboard(ENV, "image/png") or None, 20, what="beautified copy")
    wait_for(lambda: app.js("return !!document.querySelector('img[alt=\"Screenshot preview\"]');"), 20,
             what="thumbnail preview")
    # It grows while hovered, so the buttons are measured once it has settled.
    rect = ("const r = [...document.querySelectorAll('button')].find((e) => e.title === arguments[0])"
            ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height].map(Math.round);")
    settled = []
    wait_for(lambda: settled.append(app.js(rect, "Save to file")) or (len(settled) > 1 and settled[-1] == settled[-2]),
             10, what="thumbnail settled")
    # Its dark panel is drawn on the screen: the row's padding at its right edge.
    edge = app.js("const r = document.querySelector('[data-testid=\"thumbnail\"]').getBoundingClientRect();"
                  "return [r.right - 7, r.top + 14, 4, r.height - 28].map(Math.round);")
    wait_painted(THUMB_X + edge[0], THUMB_Y + edge[1], edge[2], edge[3], (0x1e, 0x1e, 0x1e), "the thumbnail's panel on the screen")
    if not COMPOSITED:
        preview = app.js("const r = document.querySelector('img[alt=\"Screenshot preview\"]').getBoundingClientRect();"
                         "return [r.left, r.top, r.width, r.height].map(Math.round);")
        px, py, pw, ph = preview
        wait_painted(THUMB_X + px + 8, THUMB_Y + py + 8, pw - 16, ph - 16, captured, "the thumbnail's preview on the screen")
    shot("thumbnail-%s.png" % ("composited" if COMPOSITED else "plain"))
    # Outside its row the window shows the desktop, or draws an opaque panel
    # where no compositor could show it.
    corner = tuple(screen_region(THUMB_X + 4, THUMB_Y + 4, 1, 1)[:3])
    assert corner == (desktop if COMPOSITED else (0x1e, 0x1e, 0x1e)), corner
    # Every button lies inside the window.
    outside = app.js("return [...document.querySelectorAll('button')].filter((b) => {"
                     " const r = b.getBoundingClientRect(); return r.left < 0 || r.right > innerWidth; }).length;")
    assert outside == 0, outside
    if COMPOSITED:
        return
    # The click goes in only once the page sees the pointer on Save: the row
    # may still be growing, and a press that lands on the close button next
    # to it would dismiss the thumbnail without an action.
    on_save = ("const b = [...document.querySelectorAll('button')].find((e) => e.title === arguments[0]);"
               "return b.matches(':hover');")

    def pointer_on_save():
        r = app.js(rect, "Save to file")
        run("xdotool", "mousemove", str(THUMB_X + r[0] + r[2] // 2), str(THUMB_Y + r[1] + r[3] // 2))
        time.sleep(0.2)
        return app.js(rect, "Save to file") == r and app.js(on_save, "Save to file")

    wait_for(pointer_on_save, 10, what="the pointer on the thumbnail's Save")
    run("xdotool", "click", "1")
    app.switch_to_label("main")
    actions = wait_for(lambda: app.recorded("thumbnail-action"), 10, what="thumbnail action")
    assert [a["payload"] for a in actions] == [{"action": "save"}], actions
    new = wait_for(lambda: sorted(set(saved_files(folder)) - before) or None, 20, what="file from the thumbnail")
    assert len(new) == 1 and new[0].startswith(TEMPLATE) and new[0].endswith(".png"), new
    clip = os.path.join(os.environ["HOME"], "beautified.png")
    with open(clip, "wb") as f:
        f.write(copied)
    saved = os.path.join(folder, new[0])
    assert image_info(saved)[:2] == image_info(clip)[:2], (image_info(saved), image_info(clip))
    w, h, _ = image_info(saved)
    assert pixel(saved, w // 2, h // 2)[:3] == BEAUTIFY, pixel(saved, w // 2, h // 2)
    wait_for(lambda: window_geometry(ENV, xid).get("map_state") != "IsViewable", 10, what="thumbnail dismissed")
    print("thumbnail: 560x120 at the primary's bottom-right; its Save wrote the beautified %dx%d image" % (w, h))


def main():
    folder = os.path.join(os.environ["HOME"], "shots")
    with App() as app:
        app.switch_to_label("main")
        prepare_settings(app, folder)
        captured = capture_region_into_editor(app)
        if COMPOSITED:
            check_pins(app, captured)
            app.switch_to_label("main")
            check_thumbnail(app, folder)
            print("composited: pin and thumbnail drawn and photographed")
            return
        size = check_quick_saves(app, folder, DESKTOP, DESKTOP)
        check_copy(app, folder, size)
        check_editor_keys(app, folder, size)
        check_webp(app, folder)
        check_save_as(app, folder)
        check_pins(app, captured)
        check_thumbnail(app, folder)
        check_jpeg_on_transparent(app, folder)
    print("export outputs: ok")


main()
