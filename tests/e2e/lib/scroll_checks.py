"""Helpers of the scrolling-capture checks: the seeded-noise page in its own
window (scrolled by xdotool), the row-by-row comparison of a stitched PNG
with that page, and the read-back of the recording chrome from a grab of the
whole screen."""

import collections
import os
import subprocess
import time

from app import screenshot_root
from noise_page import page_rgb
from pixels import Rgb, near
from png_read import read_png

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"
BORDER_RED = (0xef, 0x44, 0x44)


class NoisePage:
    def __init__(self, seed, width, rows, view, step, x, y):
        self.seed, self.width, self.rows, self.view, self.step = seed, width, rows, view, step
        self.proc = subprocess.Popen(
            [PYTHON, os.path.join(HERE, "noise_page.py")] + [str(v) for v in (seed, width, rows, view, step, x, y)],
            stdout=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline().strip()
        assert line == "ready", line
        self.top = 0

    def scroll(self, env, steps, pause=0.45):
        for _ in range(steps):
            subprocess.run(["xdotool", "click", "5"], env=env, check=True)
            line = self.proc.stdout.readline().split()
            assert line and line[0] == "scrolled", line
            self.top = int(line[1])
            time.sleep(pause)  # more than a capture cycle

    def rows_rgb(self, count):
        rgb = page_rgb(self.seed, self.width, self.rows)
        stride = self.width * 3
        return [rgb[r * stride:(r + 1) * stride] for r in range(count)]

    def close(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


def check_rows(page, png, expected_rows):
    """The PNG is the page's first rows, opaque, pixel for pixel."""
    width, height, channels, rows = read_png(png)
    assert (width, height, channels) == (page.width, expected_rows, 4), (width, height, channels, expected_rows)
    truth = page.rows_rgb(expected_rows)
    for r in range(expected_rows):
        got = rows[r]
        assert got[3::4] == b"\xff" * width, "row %d is not opaque" % r
        rgb = bytearray(width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = got[0::4], got[1::4], got[2::4]
        assert bytes(rgb) == truth[r], "row %d differs" % r


def _band(image, x0, y0, width, rows):
    return [image.at(x, y) for y in rows for x in range(x0, x0 + width)]


def check_chrome_on_screen(app, env, path, toolbar_label, toolbar, bars, round_ends=False, timeout=30):
    """A grab of the whole screen shows the border red on every bar and the
    toolbar as its page paints it: the surface colour of the page's own
    rendering fills most of the pill's middle band, with light text on it;
    with `round_ends`, the pill's ends are round. On a busy machine the chrome
    paints a while after it is mapped, so the grab is repeated until it holds."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            return _chrome_on_screen(app, env, path, toolbar_label, toolbar, bars, round_ends)
        except AssertionError:
            if time.monotonic() >= deadline:
                raise
            time.sleep(0.5)


def _chrome_on_screen(app, env, path, toolbar_label, toolbar, bars, round_ends):
    screenshot_root(env, path)
    shot = Rgb(path)
    for x, y, w, h in bars:
        colour = shot.at(x + w // 2, y + h // 2)
        assert near(colour, BORDER_RED, 6), ("border bar not painted", (x, y, w, h), colour)

    app.switch_to_label(toolbar_label)
    page = Rgb(app.session.screenshot(path[:-4] + "-page.png"))
    tx, ty, tw, th = toolbar
    assert (page.width, page.height) == (tw, th), (page.width, page.height)
    rows = range(th // 2 - 4, th // 2 + 4)
    surface, _ = collections.Counter(_band(page, 8, 0, tw - 16, rows)).most_common(1)[0]
    on_screen = [shot.at(x, y) for y in (ty + r for r in rows) for x in range(tx + 8, tx + tw - 8)]
    share = sum(near(c, surface, 8) for c in on_screen) / len(on_screen)
    assert share >= 0.3, ("toolbar surface not on screen", surface, share, collections.Counter(on_screen).most_common(3))
    assert any(min(c) >= 200 for c in on_screen), "no light text on the toolbar"
    if round_ends:
        check_round_ends(shot, page, toolbar)
    return surface, share


def check_round_ends(shot, page, toolbar, pill_height=44):
    """The pill's ends are round, not a filled rectangle: the corners of its box
    show what lies beside the window on the same row (the window is
    transparent there, or shaped off them without a compositor; its shadow
    may darken them a little), while the middle of each end shows the pill as
    the page paints it."""
    tx, ty, tw, th = toolbar
    top, middle = (th - pill_height) // 2, th // 2
    for x, inward, beside_x in ((2, 2, -3), (tw - 3, -2, tw + 2)):
        end = shot.at(tx + x + inward, ty + middle)
        painted = page.at(x + inward, middle)
        assert near(end, painted, 20), ("the pill does not reach its end", (x + inward, middle), end, painted)
        for y in (top + 2, top + pill_height - 3):
            corner, beside = shot.at(tx + x, ty + y), shot.at(tx + beside_x, ty + y)
            assert near(corner, beside, 16), ("the pill's corner is filled", (x, y), corner, "beside", beside)


def wait_chrome_on_screen(app, env, path, toolbar_label, toolbar, bars, timeout=15, round_ends=False):
    """check_chrome_on_screen until it holds: pages paint a moment after their windows map."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            return check_chrome_on_screen(app, env, path, toolbar_label, toolbar, bars, round_ends)
        except AssertionError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.5)
