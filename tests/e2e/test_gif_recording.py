#!/usr/bin/env python3
"""GIF recording end to end on two monitors (Xorg dummy, openbox): a window
on the second monitor flips through known colours every 100 ms; the GIF
shortcut opens the overlays, a drag selects part of the window, the toolbar
and the border stand at their places around it, the ticks move the time,
Stop ends it and the preview shows the animation. Read back with
ImageMagick, the GIF has the region's size, the frames the recorder's ticks
counted (and at most a second's more) with the frame rate's delay, loops
forever and shows the colours in their order. From the preview: Save writes
the data URL's bytes; Save As through the GTK chooser does too, and a
cancelled chooser keeps the preview; Edit First Frame puts the first frame
into the editor with the GIF export format. The time limit, Cancel and the
clamps are driven by commands."""

import base64
import glob
import os
import re
import subprocess
import sys
import time
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "lib"))

from app import App, support_trace_lines, wait_for  # noqa: E402
from main_page import editor_image, ok, select_on_overlays, window_rects, xdotool  # noqa: E402

PYTHON = "/usr/bin/python3"
ARTIFACTS = os.environ.get("QUORVANE_E2E_ARTIFACTS", os.path.join(os.environ["HOME"], "screenshots"))
COLOURS = ["ff0000", "00c000", "0000ff", "ffff00", "00ffff", "ff00ff", "ffffff", "000000"]
RGB = [tuple(int(c[i:i + 2], 16) for i in (0, 2, 4)) for c in COLOURS]
FLIPPER = (2100, 300, 400, 300)  # on the second monitor
REGION = (2150, 340, 200, 150)  # desktop pixels, inside the flipper


def identify(path, fmt):
    out = subprocess.run(["identify", "-format", fmt, path], capture_output=True, text=True, check=True)
    return out.stdout


def gif_facts(path):
    """Per frame: (width, height, delay); the loop count; the centre colour of every frame."""
    frames = [tuple(int(v) for v in line.split()) for line in identify(path, "%w %h %T\n").splitlines() if line]
    verbose = subprocess.run(["identify", "-verbose", path + "[0]"], capture_output=True, text=True, check=True).stdout
    loop = re.search(r"Iterations:\s*(\d+)", verbose)
    cx, cy = frames[0][0] // 2, frames[0][1] // 2
    pixels = subprocess.run(["convert", path, "-coalesce", "-format", "%%[pixel:p{%d,%d}]\n" % (cx, cy), "info:"],
                            capture_output=True, text=True, check=True).stdout
    colours = []
    for line in pixels.splitlines():
        m = re.search(r"\((\d+),(\d+),(\d+)", line)
        if m:
            colours.append(tuple(int(v) for v in m.groups()))
        elif "black" in line:
            colours.append((0, 0, 0))
        elif "white" in line:
            colours.append((255, 255, 255))
        else:
            colours.append(line)
    return frames, (int(loop.group(1)) if loop else None), colours


def nearest(colour):
    best = min(range(len(RGB)), key=lambda i: sum((a - b) ** 2 for a, b in zip(RGB[i], colour)))
    assert all(abs(a - b) <= 2 for a, b in zip(RGB[best], colour)), ("not a flipper colour", colour)
    return best


def check_order(colours):
    """Each frame shows the flipper's colour of its moment: the same as the last frame or some steps on.
    A busy machine can stall the flipper or the capture for a few flips, but a frame never shows an
    earlier colour (a step back by one or two reads as seven or six steps on). The first frame can
    be taken before the window repainted where the overlays were, so the order starts after it."""
    indices = [nearest(c) for c in colours]
    for a, b in zip(indices[1:], indices[2:]):
        assert (b - a) % len(RGB) <= 5, ("colours out of order", indices)
    assert len(set(indices)) >= 4, ("too few colours seen", indices)
    return indices


def write_gif(data_url, name):
    prefix = "data:image/gif;base64,"
    assert data_url.startswith(prefix), data_url[:60]
    data = base64.b64decode(data_url[len(prefix):])
    path = os.path.join(ARTIFACTS, name)
    with open(path, "wb") as f:
        f.write(data)
    return path, data


def record(app, env, seconds, check_chrome=False):
    """Shortcut, drag, `seconds` of recording, Stop; answers the preview's data URL and facts and the ticks."""
    app.switch_to_label("main")
    app.record("overlay-window-ready")
    app.record("recording-tick")
    xdotool("key", "ctrl+shift+g")
    select_on_overlays(app, REGION)
    x, y, w, h = REGION
    wait_for(lambda: "recording-toolbar" in app.labels() or None, 20, what="the recording toolbar")
    if check_chrome:
        # Toolbar centred 12 px below the region, bars 2 px outside it (desktop pixels, scale 1).
        wanted = {(x + w // 2 - 160, y + h + 12, 320, 52), (x - 2, y - 2, w + 4, 2), (x - 2, y + h, w + 4, 2),
                  (x - 2, y, 2, h), (x + w, y, 2, h)}
        try:
            wait_for(lambda: wanted <= window_rects(env) or None, 10, what="toolbar and border at their places")
        except AssertionError:
            print("missing", sorted(wanted - window_rects(env)))
            raise
    app.switch_to_label("main")
    wait_for(lambda: any(e["payload"]["elapsed_ms"] >= seconds * 1000 for e in app.recorded("recording-tick")) or None,
             20, what="a tick at %d seconds" % seconds)
    if check_chrome:
        subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, "gif-recording.png")], env=env, check=True)
        app.switch_to_label("recording-toolbar")
        time_text = app.js("return document.body.innerText;")
        shown = re.search(r"(\d+):(\d\d)", time_text)
        assert shown and int(shown.group(1)) * 60 + int(shown.group(2)) >= seconds, time_text
    app.switch_to_label("recording-toolbar")
    # Clicked after the script returns: the toolbar may close before an answer could reach the driver.
    app.js("setTimeout(() => document.querySelector('button[title=\"Stop Recording\"]').click(), 50);")
    app.switch_to_label("main")
    src = wait_for(lambda: app.js("const i = document.querySelector('[data-testid=\"gif-preview\"] img');"
                                  " return i && i.complete && i.naturalWidth > 0 ? i.src : null;"), 60,
                   what="the preview")
    assert "recording-toolbar" not in app.labels()
    facts = wait_for(lambda: (lambda t: t if "×" in t else None)(
        app.js("return document.querySelector('[data-testid=\"gif-facts\"]').innerText;")), 10, what="the facts")
    ticks = [e["payload"] for e in app.recorded("recording-tick")]
    return src, facts, ticks


def check_frame_counts(count, facts, ticks, fps):
    """What the recorder reported against the file: every frame a tick counted is in the file, and
    at most one second's frames follow the last tick (the next frame would have sent one). The
    preview shows a sample of the status poll, so it can only be at or below the file's count."""
    counted = max(t["frame_count"] for t in ticks)
    assert counted <= count <= counted + fps, (count, "frames; the last tick counted", counted)
    m = re.search(r"(\d+) frames", facts)
    assert m and 0 < int(m.group(1)) <= count, (facts, count)


def preview_button(app, text):
    app.js("[...document.querySelectorAll('[data-testid=\"gif-preview\"] button')]"
           ".find((b) => b.textContent.trim() === arguments[0]).click();", text)


def preview_closed(app):
    wait_for(lambda: app.js("return !document.querySelector('[data-testid=\"gif-preview\"]');"), 10,
             what="the preview closed")
    wait_for(lambda: ok(app.invoke("capture_status")) is None, 10, what="session released")


def recorded_flow(app, env):
    src, facts, ticks = record(app, env, 2, check_chrome=True)
    app.session.screenshot(os.path.join(ARTIFACTS, "gif-preview.png"))
    x, y, w, h = REGION
    path, data = write_gif(src, "recorded.gif")
    frames, loop, colours = gif_facts(path)
    count = len(frames)
    # At least the two seconds waited for, at most the 30-second limit at 10 fps.
    assert 15 <= count <= 301, (count, "frames for the seconds recorded at 10 fps")
    assert all(f == (w, h, 10) for f in frames), frames[:3]
    assert loop == 0, loop
    indices = check_order(colours)
    check_frame_counts(count, facts, ticks, 10)
    assert "%d × %d" % (w, h) in facts, facts
    print("recorded: %d frames of %dx%d at delay 10, loop 0, colours in order %s" % (count, w, h, indices[:12]))

    # Save writes the GIF as it is into the save folder.
    before = set(glob.glob(os.path.join(os.environ["HOME"], "**", "*.gif"), recursive=True))
    preview_button(app, "Save GIF")
    saved = wait_for(lambda: sorted(set(glob.glob(os.path.join(os.environ["HOME"], "**", "*.gif"), recursive=True))
                                    - before) or None, 20, what="the saved GIF")
    saved = [p for p in saved if not p.startswith(ARTIFACTS)]
    assert len(saved) == 1, saved
    with open(saved[0], "rb") as f:
        assert f.read() == data, "saved bytes differ from the data URL's"
    preview_closed(app)
    print("saved %s: the data URL's %d bytes" % (os.path.basename(saved[0]), len(data)))


def run_quiet(*args):
    return subprocess.run(list(args), capture_output=True, text=True, timeout=30).stdout.strip()


def save_as_flow(app, env):
    src, facts, ticks = record(app, env, 1)
    path, data = write_gif(src, "save-as.gif")
    check_frame_counts(len(gif_facts(path)[0]), facts, ticks, 10)

    def chooser():
        found = wait_for(lambda: run_quiet("xdotool", "search", "--onlyvisible", "--name", "^Save File$"), 20,
                         what="the save chooser")
        wait_for(lambda: run_quiet("xdotool", "getactivewindow") in found.split(), 10, what="the chooser active")
        return found

    # A cancelled chooser changes nothing: the preview stays with its GIF.
    preview_button(app, "Save As...")
    first = chooser()
    xdotool("key", "Escape")
    wait_for(lambda: not run_quiet("xdotool", "search", "--onlyvisible", "--name", "^Save File$") or None, 10,
             what="the chooser closed")
    app.switch_to_label("main")
    assert wait_for(lambda: app.js("const i = document.querySelector('[data-testid=\"gif-preview\"] img');"
                                   " return i ? i.src : null;"), 5, what="the preview still open") == src
    assert ok(app.invoke("capture_status")) is None, "the session ended before the save"

    preview_button(app, "Save As...")
    chooser()
    typed = os.path.join(ARTIFACTS, "typed-%d" % os.getpid())
    xdotool("key", "ctrl+a")
    xdotool("type", "--delay", "20", typed)
    xdotool("key", "Return")
    written = wait_for(lambda: next((p for p in (typed + ".gif", typed) if os.path.exists(p) and os.path.getsize(p)),
                                    None), 20, what="the file from the chooser")
    app.switch_to_label("main")
    preview_closed(app)
    with open(written, "rb") as f:
        assert f.read() == data, "the chosen file's bytes differ from the data URL's"
    os.remove(written)
    print("save as: a cancelled chooser kept the preview (%s); the chosen %s holds the data URL's %d bytes"
          % (first, os.path.basename(written), len(data)))


EDITOR_FORMAT = "return JSON.parse(localStorage.getItem('quorvane-export-settings') || '{}').state?.format;"


def edit_first_frame_flow(app, env):
    src, facts, ticks = record(app, env, 1)
    path, _ = write_gif(src, "first-frame.gif")
    frames, _, colours = gif_facts(path)
    check_frame_counts(len(frames), facts, ticks, 10)
    before = app.js("return document.querySelector('[data-editor-canvas]')?.dataset.imageUrl ?? null;")
    # The preview animates meanwhile: the editor must still get the first frame, not the one on show.
    time.sleep(1.0)
    preview_button(app, "Edit First Frame")
    x, y, w, h = REGION
    shown = editor_image(app, w // 2, h // 2, before)
    assert (shown["width"], shown["height"]) == (w, h), shown
    assert all(abs(a - b) <= 2 for a, b in zip(shown["rgb"], colours[0])), (shown["rgb"], "first frame", colours[0])
    preview_closed(app)
    wait_for(lambda: app.js(EDITOR_FORMAT) == "gif" or None, 10, what="the export format gif")
    print("edit first frame: the editor shows %dx%d in the first frame's colour %s; export format gif"
          % (w, h, tuple(colours[0])))


def longest_recording(app):
    """The longest time limit, so that a slow start under load does not end a recording before its Stop."""
    ready = lambda: sum(1 for f in support_trace_lines() if len(f) > 3 and f[3] == "app.ui.ready")  # noqa: E731
    before = ready()
    app.js("const v = JSON.parse(localStorage.getItem('quorvane-settings')) || {state: {}, version: 16};"
           "v.state.gifMaxSeconds = 30; localStorage.setItem('quorvane-settings', JSON.stringify(v));"
           "window.__beforeReload = true; location.reload();")
    wait_for(lambda: app.js("return !window.__beforeReload && document.readyState === 'complete';"), 30,
             what="the page reloaded")
    app.wait_loaded()
    # The shortcut's listeners are in place only once the reloaded page reports itself ready.
    wait_for(lambda: ready() > before or None, 90, what="the reloaded page ready")
    assert app.js("return JSON.parse(localStorage.getItem('quorvane-settings')).state.gifMaxSeconds;") == 30


def open_session(app):
    request_id = str(uuid.uuid4())
    lease = ok(app.invoke("acquire_capture", {"requestId": request_id, "action": "gif"}))["lease"]
    ok(app.invoke("transition_capture", {"requestId": request_id, "next": "capturing"}))
    return {"requestId": lease["requestId"], "sessionId": lease["sessionId"], "action": "gif"}


def release(app, continuation, outcome):
    reply = ok(app.invoke("acknowledge_legacy_consumer", {"continuation": continuation, "outcome": outcome}))
    assert reply == {"status": "released"}, reply


def start(app, continuation, fps, max_seconds):
    # The region relative to the second monitor, as the overlay reports it.
    second = next(m for m in ok(app.invoke("get_monitors")) if m["x"] == 1920)
    x, y, w, h = REGION
    ok(app.invoke("start_gif_recording", {"monitorId": second["id"], "x": x - 1920, "y": y, "width": w, "height": h,
                                          "fps": fps, "maxSeconds": max_seconds, "continuation": continuation}))


def by_commands(app):
    app.switch_to_label("main")
    # maxSeconds 0 is one second; fps 25 is 20: the loop stops by itself with about 20 frames.
    continuation = open_session(app)
    start(app, continuation, 25, 0)
    # At the limit the loop reports exactly the limit's time.
    wait_for(lambda: ok(app.invoke("get_recording_status")).get("elapsed_ms") == 1000 or None, 10,
             what="the time limit")
    path, _ = write_gif(ok(app.invoke("stop_gif_recording", {"continuation": continuation})), "limit.gif")
    frames, _, colours = gif_facts(path)
    assert 10 <= len(frames) <= 20, len(frames)
    assert all(f[2] == 5 for f in frames), frames[:3]
    check_order(colours)
    release(app, continuation, "delivered")
    print("time limit: maxSeconds 0 and fps 25 gave %d frames at delay 5" % len(frames))

    # fps 0 is one frame a second.
    continuation = open_session(app)
    start(app, continuation, 0, 2)
    time.sleep(2.5)
    path, _ = write_gif(ok(app.invoke("stop_gif_recording", {"continuation": continuation})), "one-fps.gif")
    frames, _, _ = gif_facts(path)
    assert len(frames) == 2 and all(f[2] == 100 for f in frames), frames
    release(app, continuation, "delivered")
    print("fps 0: %d frames at delay 100" % len(frames))

    # Cancel throws the recording away.
    continuation = open_session(app)
    start(app, continuation, 10, 10)
    wait_for(lambda: ok(app.invoke("get_recording_status")).get("frame_count", 0) >= 3 or None, 10, what="frames")
    assert ok(app.invoke("cancel_gif_recording", {"continuation": continuation})) is None
    assert ok(app.invoke("get_recording_status")) == {"state": "idle"}
    status, text = app.invoke("stop_gif_recording", {"continuation": continuation})
    assert (status, text) == ("error", "GIF recording is not active"), (status, text)
    assert ok(app.invoke("cancel_capture", {"requestId": continuation["requestId"]}))["status"] == "released"
    print("cancel: idle, a later stop finds nothing")


def main():
    os.makedirs(ARTIFACTS, exist_ok=True)
    env = dict(os.environ)
    x, y, w, h = FLIPPER
    flipper = subprocess.Popen([PYTHON, os.path.join(HERE, "lib", "colour_flipper.py"), str(x), str(y), str(w), str(h),
                                "100"] + COLOURS, stdout=subprocess.PIPE, text=True)
    try:
        assert flipper.stdout.readline().strip() == "ready"
        with App() as app:
            app.switch_to_label("main")
            app.wait_loaded()
            wait_for(lambda: ok(app.invoke("plugin:window|is_visible")) is True, 30, what="main shown")
            longest_recording(app)
            recorded_flow(app, env)
            save_as_flow(app, env)
            edit_first_frame_flow(app, env)
            by_commands(app)
    finally:
        flipper.terminate()
        flipper.wait(10)


if __name__ == "__main__":
    main()
