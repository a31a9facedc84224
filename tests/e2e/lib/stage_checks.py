"""Captures of known colours and the pixel checks of a beautified stage, shared
by the stage fixture page and the real main page. A stage driver `s` has
open(png, w, h), set(kind, patch), view() -> {"scale": ...}, shot(name) -> image with
at(x, y) in stage coordinates, expect(what, ok, detail) and `outside`."""

from pixels import encode_png, luminance, near

QUADRANTS = {"tl": (200, 30, 30), "tr": (30, 160, 60), "bl": (40, 60, 200), "br": (230, 200, 40)}


def quadrant_png(w, h):
    def at(x, y):
        return QUADRANTS[("t" if y < h // 2 else "b") + ("l" if x < w // 2 else "r")]
    return encode_png(w, h, at)


def banded_png(w, h, band):
    """White bands above and below a coloured middle."""
    def at(x, y):
        if y < band or y >= h - band:
            return (250, 250, 250)
        return (30, 90, 160) if (x // 40) % 2 else (160, 40, 90)
    return encode_png(w, h, at)


def solid_png(w, h, colour):
    return encode_png(w, h, lambda x, y: colour)


def check_beautified(s):
    """Solid background, padding 5 %, opaque 11 px border, radius 12, shadow 50, on a
    1200x800 stage whose colour outside the canvas is `s.outside`."""
    s.set("background", {"type": "solid", "solidColor": "#3366cc", "paddingPercent": 5, "borderWidth": 11,
                         "borderColor": "#ff8800", "borderOpacity": 100, "cornerRadius": 12, "shadowBlur": 50,
                         "blurAmount": 0, "backgroundCornerRadius": 0, "autoBalance": False})
    s.open(quadrant_png(960, 540), 960, 540)
    view = s.view()
    s.expect("100 % for a canvas that fits", view["scale"] == 1, repr(view))
    # padding 33 a side: canvas 1026x606 centred at (87, 97); the screenshot at (120, 130)
    ox, oy = 87, 97
    ix, iy = ox + 33, oy + 33
    img = s.shot("beautified")
    blue = (0x33, 0x66, 0xcc)
    s.expect("outside the canvas", near(img.at(40, 40), s.outside), repr(img.at(40, 40)))
    s.expect("padding band", near(img.at(ox + 4, oy + 4), blue), repr(img.at(ox + 4, oy + 4)))
    for where, (x, y) in {"left": (ix - 6, iy + 270), "top": (ix + 480, iy - 6), "right": (ix + 960 + 5, iy + 270)}.items():
        s.expect("border band " + where, near(img.at(x, y), (0xff, 0x88, 0x00)), repr(img.at(x, y)))
    for name, (x, y) in {"tl": (240, 135), "tr": (720, 135), "bl": (240, 405), "br": (720, 405)}.items():
        s.expect("interior " + name, near(img.at(ix + x, iy + y), QUADRANTS[name], 1), repr(img.at(ix + x, iy + y)))
    s.expect("corner inside the arc", near(img.at(ix + 6, iy + 6), QUADRANTS["tl"], 1), repr(img.at(ix + 6, iy + 6)))
    s.expect("corner outside the arc", not near(img.at(ix + 1, iy + 1), QUADRANTS["tl"], 20), repr(img.at(ix + 1, iy + 1)))
    s.expect("corner outside the arc, bottom right",
             not near(img.at(ix + 958, iy + 538), QUADRANTS["br"], 20), repr(img.at(ix + 958, iy + 538)))
    below_right, above_left = img.at(ix + 960 + 16, iy + 540 + 16), img.at(ix - 16, iy - 16)
    s.expect("shadow below-right darker than above-left", luminance(below_right) + 5 < luminance(above_left),
             "%r vs %r" % (below_right, above_left))
