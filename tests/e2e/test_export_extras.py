"""The Export panel's extras in the real application (Xvfb, openbox): a
built-in template applied to a dropped screenshot repaints the stage's
background; a batch over two pictures picked in the GTK chooser (paths typed
with xdotool, read through the asset protocol) writes two files of the right
size into a folder picked the same way; a second run at once writes "_2"
names and leaves the first files byte-identical."""

import hashlib
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "lib"))

from app import App, screenshot_root, wait_for  # noqa: E402

ENV = dict(os.environ)
ARTIFACTS = os.environ.get("QUORVANE_E2E_ARTIFACTS", os.path.join(os.environ["HOME"], "screenshots"))
SLATE = (0x33, 0x41, 0x55)


def run(*args):
    return subprocess.run(list(args), env=ENV, capture_output=True, check=True)


def shot(name):
    os.makedirs(ARTIFACTS, exist_ok=True)
    path = os.path.join(ARTIFACTS, name)
    screenshot_root(ENV, path)
    return path


def size_of(path):
    w, h = run("identify", "-format", "%w %h", path).stdout.decode().split()
    return int(w), int(h)


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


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


def stage_pixels_of(app, rgb):
    """How many pixels of the stage's canvases have this colour."""
    return app.js(
        "const [r, g, b] = arguments[0]; let n = 0;"
        "for (const c of document.querySelectorAll('[data-editor-canvas] canvas')) {"
        "  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;"
        "  for (let i = 0; i < d.length; i += 4) if (d[i] === r && d[i + 1] === g && d[i + 2] === b) n++; }"
        "return n;", list(rgb))


def click_text(app, text):
    app.js("const b = [...document.querySelectorAll('button')].find((e) => e.innerText.trim() === arguments[0]);"
           "if (!b) throw new Error('no button ' + arguments[0]); b.click();", text)


def check_template(app):
    drop_image(app)
    time.sleep(1.0)  # the stage draws the new image after it is decoded
    before = stage_pixels_of(app, SLATE)
    shot("extras-before-template.png")
    app.js("document.querySelector('[data-template-id=\"builtin-slate\"] button').click();")
    painted = wait_for(lambda: (lambda n: n if n > 5000 else None)(stage_pixels_of(app, SLATE)), 20,
                       what="slate background on the stage")
    path = shot("extras-template-applied.png")
    assert before < 100, before
    print("template: Slate applied, %d stage pixels of #334155 (was %d); screenshot %s" % (painted, before, path))


def type_into_chooser(text, what):
    time.sleep(2.5)  # the chooser maps and takes the focus
    shot("extras-chooser-%s.png" % what)
    run("xdotool", "key", "ctrl+l")
    time.sleep(0.3)
    run("xdotool", "type", "--delay", "20", text)
    time.sleep(0.3)
    run("xdotool", "key", "Return")


def queue(app):
    return app.js("return [...document.querySelectorAll('[data-batch-status]')].map((r) => "
                  "[r.querySelector('.truncate').innerText, r.dataset.batchStatus,"
                  " r.querySelector('[data-batch-message]').innerText]);")


def check_batch(app, pictures, folder):
    app.js("document.querySelector('[data-testid=\"batch-export\"]').click();")
    wait_for(lambda: app.js("return !!document.querySelector('[data-testid=\"batch-drop-zone\"]');"), 10, what="dialog")
    for i, path in enumerate(pictures):
        click_text(app, "Browse")
        type_into_chooser(path, "input-%d" % i)
        wait_for(lambda: len(queue(app)) == i + 1, 20, what="picture %d in the queue" % i)
    click_text(app, "Select Output Folder")
    type_into_chooser(folder + "/", "folder")
    wait_for(lambda: app.js("return document.querySelector('[data-testid=\"batch-output-dir\"]').innerText;") == folder,
             20, what="output folder chosen")

    def export_all():
        app.js("document.querySelector('[data-testid=\"batch-export-all\"]').click();")
        wait_for(lambda: app.js("return document.querySelector('[data-testid=\"batch-summary\"]').innerText;")
                 .startswith("2/2 completed") and not app.js(
                     "return document.querySelector('[data-testid=\"batch-export-all\"]').disabled;"),
                 60, what="run finished")

    export_all()
    shot("extras-batch-done.png")
    rows = queue(app)
    assert [r[1] for r in rows] == ["complete", "complete"], rows
    files = sorted(os.listdir(folder))
    assert len(files) == 2, files
    pattern = re.compile(r"^(wide|small)_beautified_\d{8}_\d{6}\.png$")
    assert all(pattern.match(f) for f in files), files
    sizes = {f.split("_")[0]: size_of(os.path.join(folder, f)) for f in files}
    # Slate's look: 8 % of the shorter side plus half its 1 px border on every side, as the stage pads.
    assert sizes == {"small": (320 + 2 * 17, 200 + 2 * 17), "wide": (400 + 2 * 25, 300 + 2 * 25)}, sizes
    first = {f: digest(os.path.join(folder, f)) for f in files}
    assert "Exported 2 images" in app.js("return document.body.innerText;")

    export_all()
    again = sorted(set(os.listdir(folder)) - set(files))
    assert len(again) == 2 and all(f.endswith("_2.png") for f in again), (again, os.listdir(folder))
    assert {f: digest(os.path.join(folder, f)) for f in files} == first
    print("batch: two chosen pictures written as %s with sizes %s; a second run wrote %s, the first files unchanged"
          % (files, sizes, again))


def main():
    home = os.environ["HOME"]
    pictures = [os.path.join(home, "in", "wide.png"), os.path.join(home, "in", "small.png")]
    os.makedirs(os.path.dirname(pictures[0]), exist_ok=True)
    run("convert", "-size", "400x300", "xc:#22aa55", pictures[0])
    run("convert", "-size", "320x200", "xc:#aa2255", pictures[1])
    folder = os.path.join(home, "batch-out")
    os.makedirs(folder)
    with App() as app:
        app.switch_to_label("main")
        app.wait_loaded()
        check_template(app)
        check_batch(app, pictures, folder)
    print("export extras: ok")


main()
