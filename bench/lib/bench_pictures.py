"""Screenshot-like PNGs for the benchmarks, built quickly from a few distinct rows."""
import struct
import zlib


def png_of_rows(width, height, row_at):
    """An 8-bit RGB PNG whose row y (filter byte first) is row_at(y); equal rows may be shared."""
    raw = b"".join(row_at(y) for y in range(height))
    chunk = lambda k, d: struct.pack(">I", len(d)) + k + d + struct.pack(">I", zlib.crc32(k + d) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def desktop_png(width, height, n=0):
    """A desktop: a title bar, a side panel, two alternating backgrounds and rows of dark 'text'
    dashes; n varies the colours and the dash layout."""
    variants = {}

    def build(title, band, text):
        if title:
            return b"\0" + bytes((40 + n % 200, 44, 52)) * width
        line = bytearray((bytes((246, 246, 248)) if band else bytes((232, 238, 246))) * width)
        if text:
            for x0 in range(60 + (n * 37) % 90, width - 200, 140 + n % 5 * 7):
                line[x0 * 3:(x0 + 90) * 3] = bytes((30, 30 + n * 5 % 200, 40)) * 90
        line[0:min(240, width) * 3] = bytes((210, 214, 220)) * min(240, width)
        return b"\0" + bytes(line)

    def row(y):
        key = (y < 40, (y // 300 + n) % 2 == 1, y % 24 in range(8, 16))
        if key not in variants:
            variants[key] = build(*key)
        return variants[key]

    return png_of_rows(width, height, row)
