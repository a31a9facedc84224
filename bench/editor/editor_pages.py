"""What the editor benchmarks share: a 4K capture that decodes like a real
screen, the fixture pages as data: URLs, and loading one into the app's view."""
import base64
import os
import struct
import subprocess
import zlib

W, H = 3840, 2160


def capture_png():
    """Noisy rows (red 200..255, blue 0..50) so the PNG decodes like a real screen, not a flat fill."""
    seed, variants = 12345, []
    for _ in range(16):
        row = bytearray([0])
        for _ in range(W):
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            row += bytes((200 + seed % 56, (seed >> 8) % 256, (seed >> 16) % 51))
        variants.append(bytes(row))
    raw = b"".join(variants[(y * 7) % 16] for y in range(H))
    chunk = lambda k, d: struct.pack(">I", len(d)) + k + d + struct.pack(">I", zlib.crc32(k + d) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def page_url(source, entry, tmp):
    out = os.path.join(tmp, entry + ".html")
    subprocess.run(["node", os.path.join(source, "web", "scripts", "editor-fixture-page.mjs"), entry, out],
                   cwd=os.path.join(source, "web"), check=True, stdout=subprocess.DEVNULL)
    with open(out, "rb") as f:
        return "data:text/html;charset=utf-8;base64," + base64.b64encode(f.read()).decode()


def load(app, url, ready, wait_for):
    app.session.navigate(url)
    wait_for(lambda: app.js("return document.body.dataset.ready === '1' && !!window[arguments[0]]", ready), what=ready)
