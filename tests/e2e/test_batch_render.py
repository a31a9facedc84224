#!/usr/bin/env python3
"""Batch pictures drawn by the real web view, on the off-screen canvas path a
batch run takes (its own fixture page in a window of the app): a 400x300
picture at padding 5 % and border 11 is 442x342 at pixel ratio 1 and 884x684
at 2, with the background, border, shadow and a bottom-right text watermark
at their pixels; auto-balance on a picture with a wide empty top band gives
it less padding above than below.
"""
import base64
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from app import App, ROOT  # noqa: E402
from pixels import Rgb, encode_png, luminance, near  # noqa: E402
from stage_checks import QUADRANTS, quadrant_png  # noqa: E402
from stage_fixture import Checks, fixture_url, open_stage_fixture  # noqa: E402

SHOTS = os.environ.get("QUORVANE_E2E_ARTIFACTS", os.path.join(ROOT, "build", "screenshots", "batch-render"))
BACKGROUND = (0xdd, 0xdd, 0xdd)
BORDER = (0xff, 0x88, 0x00)
MARK = (0xff, 0x00, 0xff)
LOOK = {"backgroundType": "solid", "solidColor": "#dddddd", "paddingPercent": 5, "borderWidth": 11,
        "borderColor": "#ff8800", "borderOpacity": 100, "cornerRadius": 0, "backgroundCornerRadius": 0,
        "shadowBlur": 50, "blurAmount": 0, "autoBalance": False, "outputAspectRatio": "auto", "format": "png",
        "watermarkEnabled": True, "watermarkType": "text", "watermarkText": "MMMM", "watermarkAutoSize": False,
        "watermarkFontSize": 40, "watermarkColor": "#ff00ff", "watermarkOpacity": 1, "watermarkRotation": 0,
        "watermarkMode": "single", "watermarkManualPosition": None, "watermarkPosition": "bottom-right",
        "watermarkMargin": 20}


def batch_render(app, png, patch, name):
    # A loaded machine can take long over a render; the wait is bounded, not fixed.
    found = app.session.execute_async(
        "const [b64, patch, done] = arguments;"
        "window.__batchRender.render(b64, patch).then(done, (e) => done({error: String(e)}));",
        base64.b64encode(png).decode(), patch, timeout=180)
    assert "error" not in found, found
    path = os.path.join(SHOTS, name)
    with open(path, "wb") as f:
        f.write(base64.b64decode(found["url"].split(",", 1)[1]))
    print(path)
    return Rgb(path), found["geometry"]


def check_look(app, f):
    for ratio in (1, 2):
        img, g = batch_render(app, quadrant_png(400, 300), dict(LOOK, pixelRatio=ratio), "batch-look-%dx.png" % ratio)
        f.expect("size at ratio %d" % ratio, (img.width, img.height) == (442 * ratio, 342 * ratio), (img.width, img.height))
        at = lambda x, y: img.at(int(x * ratio), int(y * ratio))  # noqa: E731
        f.expect("padding of 21 a side", g["padding"] == {"top": 21, "right": 21, "bottom": 21, "left": 21}, g["padding"])
        f.expect("background above-left", near(at(3, 3), BACKGROUND), at(3, 3))
        f.expect("background in the top band", near(at(220, 4), BACKGROUND, 6), at(220, 4))
        for x, y in ((15, 150), (220, 15), (436 - 8, 150), (220, 336 - 8)):
            f.expect("border at %d,%d" % (x, y), near(at(x, y), BORDER), at(x, y))
        f.expect("picture just inside the border", near(at(22, 22), QUADRANTS["tl"]), at(22, 22))
        f.expect("picture's far corner", near(at(419, 319), QUADRANTS["br"]), at(419, 319))
        f.expect("picture's quadrants", near(at(321, 100), QUADRANTS["tr"]) and near(at(100, 250), QUADRANTS["bl"]),
                 (at(321, 100), at(100, 250)))
        # The shadow falls down and to the right: darker below than above, right than left.
        for (x0, y0), (x1, y1) in (((220, 339), (220, 2)), ((439, 171), (2, 171))):
            f.expect("shadow at %d,%d darker than at %d,%d" % (x0, y0, x1, y1),
                     luminance(at(x0, y0)) + 20 < luminance(at(x1, y1)), (at(x0, y0), at(x1, y1)))
        # The watermark's glyphs lie inside the bottom-right box its margin leaves, and nowhere else.
        marks = [(x, y) for y in range(342) for x in range(442) if near(at(x, y), MARK, 40)]
        f.expect("watermark drawn", len(marks) > 100, len(marks))
        if marks:
            xs, ys = [p[0] for p in marks], [p[1] for p in marks]
            f.expect("watermark at the bottom-right margin", max(xs) <= 442 - 20 and max(xs) >= 442 - 20 - 8
                     and max(ys) <= 342 - 20 and min(ys) >= 342 - 20 - 40 and min(xs) > 221,
                     (min(xs), max(xs), min(ys), max(ys)))


def check_auto_balance(app, f):
    """A picture with a 60 px empty top band and 5 px elsewhere gets less padding above than below."""
    def at(x, y):
        if y < 60 or y >= 295 or x < 5 or x >= 395:
            return (250, 250, 250)
        return (30, 90, 160) if (x // 40) % 2 else (160, 40, 90)
    patch = dict(LOOK, pixelRatio=1, autoBalance=True, shadowBlur=0, watermarkEnabled=False)
    img, g = batch_render(app, encode_png(400, 300, at), patch, "batch-auto-balance.png")
    p = g["padding"]
    f.expect("auto-balance: less padding above, more below and aside", p["top"] < 21 < p["bottom"] and p["left"] > 21, p)
    f.expect("auto-balance: output size", (img.width, img.height) == (400 + p["left"] + p["right"], 300 + p["top"] + p["bottom"]),
             (img.width, img.height, p))
    f.expect("auto-balance: picture's top band right below the border",
             near(img.at(p["left"] + 200, p["top"] + 1), (250, 250, 250)) and near(img.at(p["left"] + 200, p["top"] - 2), BORDER),
             (img.at(p["left"] + 200, p["top"] + 1), img.at(p["left"] + 200, p["top"] - 2)))


def main():
    with App() as app:
        f = Checks(app, SHOTS)
        app.switch_to_label("main")
        app.wait_loaded()
        open_stage_fixture(app, fixture_url("batch-render"), ready="__batchRender")
        check_look(app, f)
        check_auto_balance(app, f)
    if f.failures:
        print("FAILED:\n  " + "\n  ".join(f.failures))
        return 1
    print("batch render: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
