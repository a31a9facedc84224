"""The Export panel's extras in the real application (Xvfb, openbox): a
built-in template applied to a dropped screenshot repaints the stage's
background; two saved templates are exported through the shell's save
chooser under the suggested name, imported into a fresh profile through the
page's file input, filled through WebDriver (same count) and imported again (all skipped); a batch over two pictures, a TIFF and a text file named .png, each picked
in the GTK chooser (paths typed with xdotool, read through the asset
protocol), writes two files of the right size into a folder picked the same
way, with two error rows and the summary toast; a second run that finds its names
taken writes "_2" names and leaves the files there byte-identical."""

import hashlib
import json
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "lib"))

import choosers  # noqa: E402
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
    """A 320x200 PNG, red left and blue right, dropped on the page as a user would; again
    while the page is still booting and has no drop handler yet."""
    loaded = "const c = document.querySelector('[data-editor-canvas]');" \
             "return !!(c && c.dataset.imageUrl && !document.querySelector('[data-editor-spinner]'));"
    for _ in range(6):
        app.session.execute_async(
            "const done = arguments[0];"
            "const c = document.createElement('canvas'); c.width = 320; c.height = 200;"
            "const g = c.getContext('2d'); g.fillStyle = '#ff0000'; g.fillRect(0, 0, 160, 200);"
            "g.fillStyle = '#0000ff'; g.fillRect(160, 0, 160, 200);"
            "c.toBlob((blob) => { const dt = new DataTransfer();"
            "  dt.items.add(new File([blob], 'shot.png', {type: 'image/png'}));"
            "  document.dispatchEvent(new DragEvent('drop', {bubbles: true, cancelable: true, dataTransfer: dt}));"
            "  done(true); }, 'image/png');")
        try:
            return wait_for(lambda: app.js(loaded), 5, what="image in the editor")
        except AssertionError:
            continue
    raise AssertionError("the dropped image never reached the editor")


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
    app.session.screenshot(os.path.join(ARTIFACTS, "extras-before-template.png"))
    app.js("document.querySelector('[data-template-id=\"builtin-slate\"] button').click();")
    painted = wait_for(lambda: (lambda n: n if n > 5000 else None)(stage_pixels_of(app, SLATE)), 20,
                       what="slate background on the stage")
    time.sleep(0.5)
    path = os.path.join(ARTIFACTS, "extras-template-applied.png")
    app.session.screenshot(path)
    assert before < 100, before
    print("template: Slate applied, %d stage pixels of #334155 (was %d); screenshot %s" % (painted, before, path))


def type_into_chooser(text, what):
    choosers.type_into_chooser(ENV, text, chooser_shot(what))


def chooser_shot(what):
    os.makedirs(ARTIFACTS, exist_ok=True)
    return os.path.join(ARTIFACTS, "extras-chooser-%s.png" % what)


def choose_file(app, css, path):
    """Fills a file input as a user picking the file would. Under WebDriver the web view answers
    a file input from the session instead of showing its chooser."""
    found = app.session.cmd("POST", "/element", {"using": "css selector", "value": css})
    element = found["element-6066-11e4-a52e-4f735466cecf"]
    app.session.cmd("POST", "/element/%s/value" % element, {"text": path})


def set_field(app, placeholder, text):
    app.js("const f = document.querySelector(`input[placeholder=\"${arguments[0]}\"]`);"
           "Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(f, arguments[1]);"
           "f.dispatchEvent(new Event('input', {bubbles: true}));", placeholder, text)


def template_count(app):
    return app.js("return document.querySelectorAll('[data-template-id]').length;")


def check_template_file(app, folder):
    for name in ("Look One", "Look Two"):
        click_text(app, "Save Current")
        wait_for(lambda: app.js("return !!document.querySelector('input[placeholder=\"Enter template name\"]');"), 10,
                 what="save dialog")
        set_field(app, "Enter template name", name)
        click_text(app, "Save")
    wait_for(lambda: template_count(app) == 22, 10, what="two user templates")
    click_text(app, "Export Templates")
    time.sleep(2.5)  # the chooser maps and takes the focus
    shot("extras-template-export-chooser.png")
    # The suggested name stays; only the folder is typed in front of it.
    run("xdotool", "key", "Home")
    run("xdotool", "type", "--delay", "20", folder + "/")
    run("xdotool", "key", "Return")
    expected = "quorvane-templates-%s.json" % time.strftime("%Y-%m-%d", time.gmtime())
    path = os.path.join(folder, expected)
    wait_for(lambda: os.path.exists(path), 20, what="exported template file %s (folder: %s)" % (expected, os.listdir(folder)))
    with open(path) as f:
        data = json.load(f)
    assert data["schemaVersion"] == 1 and [t["name"] for t in data["templates"]] == ["Look Two", "Look One"], data
    assert os.listdir(folder) == [expected], os.listdir(folder)
    print("templates: exported %s with %d templates through the save chooser" % (expected, len(data["templates"])))
    return path


def import_templates(app, path):
    choose_file(app, "[data-testid=\"template-import-input\"]", path)


def check_template_import(path, env):
    with App(env=env) as fresh:
        fresh.switch_to_label("main")
        fresh.wait_loaded()
        drop_image(fresh)  # the Export panel shows with a picture
        wait_for(lambda: template_count(fresh) == 20, 20, what="built-in templates only")
        import_templates(fresh, path)
        wait_for(lambda: template_count(fresh) == 22, 20, what="imported templates")
        import_templates(fresh, path)
        time.sleep(2.0)
        assert template_count(fresh) == 22, template_count(fresh)
    print("templates: a fresh profile imported 2, a second import skipped both")


def queue(app):
    return app.js("return [...document.querySelectorAll('[data-batch-status]')].map((r) => "
                  "[r.querySelector('.truncate').innerText, r.dataset.batchStatus,"
                  " r.querySelector('[data-batch-message]').innerText]);")


def check_batch(app, pictures, folder):
    """pictures: the paths picked one by one; the first two decode, the others do not."""
    app.js("document.querySelector('[data-testid=\"batch-export\"]').click();")
    wait_for(lambda: app.js("return !!document.querySelector('[data-testid=\"batch-drop-zone\"]');"), 10, what="dialog")
    for i, path in enumerate(pictures):
        app.js("document.querySelector('[data-testid=\"batch-browse\"]').click();")
        type_into_chooser(path, "input-%d" % i)
        wait_for(lambda: len(queue(app)) == i + 1, 60, what="picture %d in the queue" % i)
    click_text(app, "Select Output Folder")
    choosers.choose_folder(ENV, folder, lambda: app.js(
        "return document.querySelector('[data-testid=\"batch-output-dir\"]').innerText;") == folder, chooser_shot)
    total = len(pictures)
    summary = "2/%d completed · %d errors" % (total, total - 2)

    def export_all():
        app.js("document.querySelector('[data-testid=\"batch-export-all\"]').click();")
        wait_for(lambda: app.js("return document.querySelector('[data-testid=\"batch-summary\"]').innerText;") == summary
                 and not app.js("return document.querySelector('[data-testid=\"batch-export-all\"]').disabled;"),
                 60, what="run finished with " + summary)

    export_all()
    time.sleep(1.0)  # the next frame shows the finished rows
    app.session.screenshot(os.path.join(ARTIFACTS, "extras-batch-done.png"))
    rows = queue(app)
    assert [r[1] for r in rows] == ["complete", "complete"] + ["error"] * (total - 2), rows
    assert all("could not be decoded" in r[2] for r in rows[2:]), rows
    assert "Finished with %d errors (2/%d complete)" % (total - 2, total) in app.js("return document.body.innerText;")
    files = sorted(os.listdir(folder))
    assert len(files) == 2, files
    pattern = re.compile(r"^(wide|small)_beautified_\d{8}_\d{6}\.png$")
    assert all(pattern.match(f) for f in files), files
    sizes = {f.split("_")[0]: size_of(os.path.join(folder, f)) for f in files}
    # Slate's look: 8 % of the shorter side plus half its 1 px border on every side, as the stage pads.
    assert sizes == {"small": (320 + 2 * 17, 200 + 2 * 17), "wide": (400 + 2 * 25, 300 + 2 * 25)}, sizes

    # A second run meets files of its own names already there (an earlier run in the same second):
    # every second of the next minute is taken, so it must write "_2" and leave them whole.
    now = time.time()
    for ahead in range(60):
        stamp = time.strftime("%Y%m%d_%H%M%S", time.localtime(now + ahead))
        for base in ("wide", "small"):
            with open(os.path.join(folder, "%s_beautified_%s.png" % (base, stamp)), "w") as f:
                f.write("earlier")
    before = {f: digest(os.path.join(folder, f)) for f in os.listdir(folder)}
    export_all()
    again = sorted(set(os.listdir(folder)) - set(before))
    assert len(again) == 2 and all(f.endswith("_2.png") for f in again), again
    assert {f: digest(os.path.join(folder, f)) for f in before} == before
    assert sorted(size_of(os.path.join(folder, f)) for f in again) == sorted(sizes.values()), again
    print("batch: %d chosen files, two written as %s with sizes %s, %d error rows; a second run wrote %s, "
          "the first files unchanged" % (total, files, sizes, total - 2, again))


def main():
    home = os.environ["HOME"]
    os.makedirs(ARTIFACTS, exist_ok=True)
    pictures = [os.path.join(home, "in", n) for n in ("wide.png", "small.png", "scan.tif", "notes.png")]
    os.makedirs(os.path.dirname(pictures[0]), exist_ok=True)
    run("convert", "-size", "400x300", "xc:#22aa55", pictures[0])
    run("convert", "-size", "320x200", "xc:#aa2255", pictures[1])
    run("convert", "-size", "64x64", "xc:#2255aa", pictures[2])  # a format the web view cannot decode
    with open(pictures[3], "w") as f:
        f.write("not a picture\n")
    folder = os.path.join(home, "batch-out")
    os.makedirs(folder)
    os.makedirs(os.path.join(home, "exchange"))
    with App() as app:
        app.switch_to_label("main")
        app.wait_loaded()
        check_template(app)
        exported = check_template_file(app, os.path.join(home, "exchange"))
        check_batch(app, pictures, folder)
    fresh = dict(os.environ, XDG_DATA_HOME=os.path.join(home, "fresh-data"), XDG_CACHE_HOME=os.path.join(home, "fresh-cache"))
    check_template_import(exported, fresh)
    print("export extras: ok")


main()
