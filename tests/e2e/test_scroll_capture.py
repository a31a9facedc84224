"""A scrolling capture on the real application. A plain GTK window shows a
page of seeded noise taller than the screen; the main page runs the capture
by commands while xdotool scrolls the window. The stitched PNG must hold the
page's rows pixel for pixel (odd and even steps), the toolbar and the border
sit where the placement rules put them, a result of 20,000,000 bytes or more
comes as a file that the page reads through the asset scope and that is then
gone, and a cancel leaves the capture idle."""

import base64
import os
import re
import subprocess
import sys
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "lib"))

from app import App, wait_for  # noqa: E402
from main_page import ok, window_rects  # noqa: E402
from scroll_checks import NoisePage, check_rows, wait_chrome_on_screen  # noqa: E402

def open_session(app):
    request_id = str(uuid.uuid4())
    lease = ok(app.invoke("acquire_capture", {"requestId": request_id, "action": "scroll"}))["lease"]
    ok(app.invoke("transition_capture", {"requestId": request_id, "next": "capturing"}))
    return {"requestId": lease["requestId"], "sessionId": lease["sessionId"], "action": "scroll"}


def start(app, continuation, x, y, width, height):
    ok(app.invoke("start_scroll_capture", {"monitorId": None, "x": x, "y": y, "width": width, "height": height,
                                           "continuation": continuation}))
    wait_for(lambda: ok(app.invoke("get_scroll_capture_status")).get("unique_frames", 0) >= 1, what="first frame")


def finish(app, continuation):
    reply = ok(app.invoke("stop_scroll_capture", {"continuation": continuation}))
    released = ok(app.invoke("acknowledge_legacy_consumer", {"continuation": continuation, "outcome": "delivered"}))
    assert released == {"status": "released"}, released
    return reply


def png_of(reply):
    prefix = "data:image/png;base64,"
    assert reply.startswith(prefix), reply[:60]
    return base64.b64decode(reply[len(prefix):])


def check_stitched_page(app, env, step, width):
    page = NoisePage(seed=step, width=width, rows=1800, view=420, step=step, x=200, y=150)
    try:
        continuation = open_session(app)
        start(app, continuation, 200, 150, width, 420)
        # The chrome around the region, in desktop pixels at scale 1.
        region = {"regionX": 200, "regionY": 150, "regionWidth": width, "regionHeight": 420}
        ok(app.invoke("show_scrolling_toolbar", region))
        ok(app.invoke("show_recording_border", region))
        check_chrome_geometry(app, env, width)
        check_chrome_painted(app, env, step, width)
        app.switch_to_label("main")
        page.scroll(env, 14)
        png = png_of(finish(app, continuation))
        check_rows(page, png, page.top + page.view)
        ok(app.invoke("close_scrolling_toolbar"))
        ok(app.invoke("close_recording_border"))
        print("step %d, width %d: %d rows stitched, equal to the page" % (step, width, page.top + page.view))
    finally:
        page.close()


def check_chrome_geometry(app, env, width):
    # Toolbar centred 12 px below the region; bars 2 px outside it.
    wanted = {(200 + width // 2 - 200, 150 + 420 + 12, 400, 52),
              (198, 148, width + 4, 2), (198, 570, width + 4, 2), (198, 150, 2, 420), (200 + width, 150, 2, 420)}
    try:
        wait_for(lambda: wanted <= window_rects(env), timeout=10, what="toolbar and border at their places")
    except AssertionError:
        print("missing", sorted(wanted - window_rects(env)), "have", sorted(window_rects(env)))
        raise


def check_chrome_painted(app, env, step, width):
    shots = os.environ.get("QUORVANE_SCREENSHOTS", os.path.join(os.environ["HOME"], "screenshots"))
    os.makedirs(shots, exist_ok=True)
    path = os.path.join(shots, "chrome-step-%d.png" % step)
    toolbar = (200 + width // 2 - 200, 150 + 420 + 12, 400, 52)
    bars = [(198, 148, width + 4, 2), (198, 570, width + 4, 2), (198, 150, 2, 420), (200 + width, 150, 2, 420)]
    surface, share = wait_chrome_on_screen(app, env, path, "scrolling-toolbar", toolbar, bars)
    print("chrome on screen: border red, toolbar surface %s over %d%% of its middle" % (surface, share * 100))


def check_file_form(app, env):
    # Wide noise pages compress badly: 1000 × 8000 rows make a PNG above 20,000,000 bytes.
    page = NoisePage(seed=9, width=1000, rows=8000, view=1000, step=350, x=0, y=40)
    try:
        continuation = open_session(app)
        start(app, continuation, 0, 40, 1000, 1000)
        page.scroll(env, 20)
        reply = finish(app, continuation)
        assert reply.startswith("file_path:"), reply[:80]
        path = reply[len("file_path:"):]
        assert re.fullmatch(r"quorvane-scroll-capture-\d+-\d+\.png", os.path.basename(path)), path
        size = os.path.getsize(path)
        assert size >= 20_000_000, size
        read = app.session.execute_async(
            "const [path, done] = arguments;"
            "fetch('app://localhost/asset/' + encodeURIComponent(path))"
            ".then((r) => r.arrayBuffer()).then((b) => done(b.byteLength), (e) => done(String(e)));", path)
        assert read == size, (read, size)
        ok(app.invoke("cleanup_scroll_capture_result", {"path": reply}))
        assert not os.path.exists(path), path
        print("file form: %d bytes read through the asset scope, then deleted" % size)
    finally:
        page.close()


def check_cancel(app, env):
    page = NoisePage(seed=3, width=300, rows=900, view=300, step=50, x=10, y=10)
    try:
        continuation = open_session(app)
        start(app, continuation, 10, 10, 300, 300)
        page.scroll(env, 2)
        assert ok(app.invoke("cancel_scroll_capture", {"continuation": continuation})) is None
        assert ok(app.invoke("get_scroll_capture_status")) == {"state": "idle"}
        status, text = app.invoke("stop_scroll_capture", {"continuation": continuation})
        assert (status, text) == ("error", "Scroll capture is not active"), (status, text)
        assert ok(app.invoke("cancel_capture", {"requestId": continuation["requestId"]}))["status"] == "released"
        print("cancel: idle, a later stop finds nothing")
    finally:
        page.close()


def main():
    env = dict(os.environ)
    with App() as app:
        app.switch_to_label("main")
        app.wait_loaded()
        subprocess.run(["xdotool", "mousemove", "500", "300"], env=env, check=True)
        check_stitched_page(app, env, 37, 880)  # matched at half size, an odd step
        check_stitched_page(app, env, 40, 640)
        subprocess.run(["xdotool", "mousemove", "100", "100"], env=env, check=True)
        check_cancel(app, env)
        subprocess.run(["xdotool", "mousemove", "500", "500"], env=env, check=True)
        check_file_form(app, env)


if __name__ == "__main__":
    main()
