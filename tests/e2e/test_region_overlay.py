"""Region overlays on two monitors: each monitor gets an overlay at its exact
rectangle showing the frozen screen, a drag on the second monitor reaches the
main page as "region-selected" with that rectangle and the frozen image, and
the overlays are gone afterwards. Escape on a fresh overlay cancels at once.
A delayed capture's countdown sits centred on the cursor's monitor, reports
completion or Escape to the main page and closes itself."""

import base64
import os
import re
import subprocess
import sys
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "lib"))

from app import App, screenshot_root, wait_for, xwininfo_tree  # noqa: E402
from main_page import ok, xdotool  # noqa: E402
from png_read import read_png  # noqa: E402

SHOTS = os.environ.get("QUORVANE_SCREENSHOTS", os.path.join(os.getcwd(), "screenshots", "overlay"))


def png_pixel(data, x, y):
    """RGB of one pixel of a PNG, and its size."""
    width, height, channels, rows = read_png(data)
    return tuple(rows[y][x * channels:x * channels + 3]), (width, height)


def start_session(app, action="region"):
    request_id = str(uuid.uuid4())
    lease = ok(app.invoke("acquire_capture", {"requestId": request_id, "action": action}))["lease"]
    return {"requestId": lease["requestId"], "sessionId": lease["sessionId"], "action": action}


def start_selection(app):
    request_id = str(uuid.uuid4())
    lease = ok(app.invoke("acquire_capture", {"requestId": request_id, "action": "region"}))["lease"]
    ok(app.invoke("transition_capture", {"requestId": request_id, "next": "capturing"}))
    ok(app.invoke("transition_capture", {"requestId": request_id, "next": "selecting"}))
    return {"requestId": lease["requestId"], "sessionId": lease["sessionId"], "action": "region"}


def window_rectangles(env, size):
    # xwininfo lists "WxH+relx+rely  +absx+absy" per window.
    found = set()
    for m in re.finditer(r"(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)", xwininfo_tree(env)):
        w, h, x, y = map(int, m.groups())
        if (w, h) == size:
            found.add((x, y))
    return found


def overlay_rectangles(env):
    return window_rectangles(env, (1920, 1080))


def show_overlays(app, continuation):
    app.record("overlay-window-ready")
    assert ok(app.invoke("show_overlay_window_all_monitors", {"continuation": continuation})) is None
    ready = wait_for(lambda: {e["payload"]["windowLabel"] for e in app.recorded("overlay-window-ready")}
                     >= {"region-overlay-0", "region-overlay-1"} or None, 90, what="both overlays ready")
    return ready


def main():
    env = dict(os.environ)
    os.makedirs(SHOTS, exist_ok=True)
    subprocess.run(["xsetroot", "-solid", "#3366cc"], env=env, check=True)
    with App() as app:
        app.switch_to_label("main")
        app.wait_loaded()
        monitors = ok(app.invoke("get_monitors"))
        second = next(m for m in monitors if m["x"] == 1920)

        app.record("region-selected")
        continuation = start_selection(app)
        show_overlays(app, continuation)
        wait_for(lambda: {(0, 0), (1920, 0)} <= overlay_rectangles(env) or None, 10, what="overlays at the monitors")
        # The desktop changes; the overlays keep showing the frozen one.
        subprocess.run(["xsetroot", "-solid", "#cc3333"], env=env, check=True)
        shot = screenshot_root(env, os.path.join(SHOTS, "two-overlays.png"))
        # ImageMagick reads the pixel back (its PNGs may be 16-bit).
        pixel = subprocess.run(["convert", shot, "-format", "%[pixel:p{2600,900}]", "info:"], env=env,
                               capture_output=True, text=True, check=True).stdout
        print("overlay pixel on the second monitor:", pixel)
        nums = [float(v) for v in re.findall(r"[\d.]+", pixel)[:3]]
        scale = 2.55 if "%" in pixel else 1
        r, g, b = (v * scale for v in nums)
        # #3366cc dimmed by 30 % black: blue dominates, nothing of the new red.
        assert b > 100 and r < 60, pixel

        xdotool("mousemove", "2100", "200")
        xdotool("mousedown", "1")
        xdotool("mousemove", "2200", "280")
        xdotool("mousemove", "2300", "350")
        xdotool("mouseup", "1")
        events = wait_for(lambda: app.recorded("region-selected"), 20, what="region-selected")
        payload = events[0]["payload"]
        assert events[0]["source"] == "region-overlay-1", events[0]["source"]
        assert (payload["x"], payload["y"], payload["width"], payload["height"]) == (180, 200, 200, 150), payload
        assert payload["monitorId"] == second["id"], payload
        assert payload["windowLabel"] == "region-overlay-1" and payload["continuation"] == continuation, payload
        image = payload["screenshotBase64"]
        assert image.startswith("data:image/png;base64,"), image[:40]
        rgb, size = png_pixel(base64.b64decode(image.split(",", 1)[1]), 300, 250)
        assert size == (1920, 1080) and rgb == (0x33, 0x66, 0xcc), (size, rgb)

        wait_for(lambda: not any(l.startswith("region-overlay") for l in app.labels()) or None, 20,
                 what="overlays closed")
        app.switch_to_label("main")
        # The registries hold nothing of this capture any more.
        assert ok(app.invoke("close_overlay_capture", {"continuation": continuation})) is True
        ok(app.invoke("acknowledge_legacy_consumer", {"continuation": continuation, "outcome": "delivered"}))
        print("drag on the second monitor delivered", payload["width"], "x", payload["height"])

        # Escape right after the overlays are ready cancels the selection.
        app.record("region-selection-cancelled")
        continuation = start_selection(app)
        show_overlays(app, continuation)
        xdotool("key", "Escape")
        cancelled = wait_for(lambda: app.recorded("region-selection-cancelled"), 10, what="cancel on Escape")
        assert cancelled[0]["payload"]["continuation"] == continuation, cancelled
        wait_for(lambda: not any(l.startswith("region-overlay") for l in app.labels()) or None, 20,
                 what="overlays closed after Escape")
        app.switch_to_label("main")
        ok(app.invoke("cancel_capture", {"requestId": continuation["requestId"]}))
        print("Escape cancelled the fresh overlays")

        check_countdown(app, env)


def show_countdown(app, env, seconds):
    continuation = start_session(app)
    assert ok(app.invoke("show_countdown_window", {"seconds": seconds, "continuation": continuation})) is None
    # Centred on the second monitor, where the cursor is: 1920 + (1920 - 200) / 2, (1080 - 200) / 2.
    wait_for(lambda: (2780, 440) in window_rectangles(env, (200, 200)) or None, 10, what="countdown window placed")
    return continuation


def countdown_painted(env):
    shot = screenshot_root(env, os.path.join(SHOTS, "countdown.png"))
    # The white number inside the window's rectangle.
    brightest = subprocess.run(["convert", shot, "-crop", "200x200+2780+440", "-colorspace", "gray",
                                "-format", "%[fx:maxima]", "info:"], env=env, capture_output=True, text=True,
                               check=True).stdout
    return float(brightest) > 0.9 or None


def check_countdown(app, env):
    xdotool("mousemove", "2500", "600")
    app.switch_to_label("main")
    app.record("countdown-complete")
    app.record("countdown-cancel")

    continuation = show_countdown(app, env, 2)
    done = wait_for(lambda: app.recorded("countdown-complete"), 30, what="countdown-complete")
    assert done[0]["payload"]["continuation"] == continuation, done
    wait_for(lambda: "countdown" not in app.labels() or None, 10, what="countdown closed after completing")
    app.switch_to_label("main")
    ok(app.invoke("cancel_capture", {"requestId": continuation["requestId"]}))

    continuation = show_countdown(app, env, 30)
    # The key must find the page listening: wait for its number, then for the
    # keyboard focus to be on the countdown window.
    app.switch_to_label("countdown")
    wait_for(lambda: app.js("return document.body.innerText.includes('30') || null"), 10, what="countdown page shown")
    app.switch_to_label("main")
    wait_for(lambda: countdown_painted(env), 10, what="countdown number painted")
    countdown_ids = {int(i, 16) for i in re.findall(r"(0x[0-9a-f]+) .*\b200x200\+", xwininfo_tree(env))}
    wait_for(lambda: int(subprocess.run(["xdotool", "getwindowfocus"], env=env, capture_output=True, text=True)
                         .stdout.strip() or 0) in countdown_ids or None, 10, what="keyboard focus on the countdown")
    xdotool("key", "Escape")
    cancelled = wait_for(lambda: app.recorded("countdown-cancel"), 10, what="countdown-cancel on Escape")
    assert cancelled[0]["payload"] == {"reason": "escape", "continuation": continuation}, cancelled
    wait_for(lambda: "countdown" not in app.labels() or None, 10, what="countdown closed after Escape")
    app.switch_to_label("main")
    assert app.recorded("countdown-complete") == done
    ok(app.invoke("cancel_capture", {"requestId": continuation["requestId"]}))
    print("countdown completed once and was cancelled once by Escape")


if __name__ == "__main__":
    main()
