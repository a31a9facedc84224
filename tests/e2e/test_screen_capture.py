"""Screen capture through the real application on two monitors (Xorg dummy,
openbox): the monitor list, the window list with two test windows shown by
another process, a window thumbnail, and a capture command refused for a
capture session that does not exist."""

import base64
import os
import re
import struct
import subprocess
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "lib"))

from app import App, wait_for, window_geometry  # noqa: E402


def png_size(b64):
    data = base64.b64decode(b64)
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    width, height = struct.unpack(">II", data[16:24])
    idat = b""
    at = 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"IDAT":
            idat += data[at + 8:at + 8 + length]
        at += 12 + length
    raw = zlib.decompress(idat)
    assert len(raw) == height * (1 + width * 4)
    return width, height


def show_windows(specs):
    helper = os.environ["SCREEN_TEST_WINDOWS"]
    proc = subprocess.Popen([helper] + specs, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    ids = [int(proc.stdout.readline(), 0) for _ in specs]
    assert proc.stdout.readline().strip() == "ready"
    return proc, ids


def main():
    env = dict(os.environ)
    helper, ids = show_windows(["Left_test_window 200 150 500 300 aa0000 m",
                                "Right_test_window 2100 400 640 480 00aa00 m"])
    try:
        with App() as app:
            app.switch_to_label("main")
            app.wait_loaded()

            status, monitors = app.invoke("get_monitors")
            assert status == "ok", monitors
            assert [(m["name"], m["x"], m["y"], m["width"], m["height"], m["is_primary"]) for m in monitors] == [
                ("DUMMY0", 0, 0, 1920, 1080, True), ("DUMMY1", 1920, 0, 1920, 1080, False)], monitors

            status, windows = app.invoke("get_windows")
            assert status == "ok", windows
            by_id = {w["id"]: w for w in windows}
            for wid, title in zip(ids, ["Left_test_window", "Right_test_window"]):
                assert wid in by_id, (wid, windows)
                w = by_id[wid]
                g = window_geometry(env, wid)
                geo = (g["x"], g["y"], g["width"], g["height"])
                assert w["title"] == title, w
                assert (w["x"], w["y"], w["width"], w["height"]) == geo, (w, geo)
            assert not any(w["title"] == "" for w in windows)

            status, thumb = app.invoke("get_window_thumbnail", {"windowId": ids[1], "maxSize": 200})
            assert status == "ok", thumb
            assert png_size(thumb) == (200, 150)

            stale = {"requestId": "67e55044-10b1-426f-9247-bb680e5fe0c8",
                     "sessionId": "67e55044-10b1-426f-9247-bb680e5fe0c9", "action": "screen"}
            status, error = app.invoke("capture_fullscreen", {"continuation": stale})
            assert status == "error" and re.fullmatch(
                r"capture worker [0-9a-f-]{36} could not pass its start gate", error), error
            print("monitors, windows, thumbnail and capture refusal as expected")
    finally:
        helper.stdin.close()
        helper.wait(10)


if __name__ == "__main__":
    main()
