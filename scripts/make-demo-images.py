#!/usr/bin/env python3
"""Draws the GIF, PNG and BMP pictures of the demonstration web.

Run from the repository root; the files go to resources/demoweb/pics/.
Only the standard library is used, so the output is the same everywhere.
"""
import struct
import zlib
from pathlib import Path

OUT = Path("resources/demoweb/pics")

# Three buttons of the server-side map: x ranges match nav.map.
BUTTONS = [((0, 79), (40, 90, 200)), ((80, 159), (30, 150, 60)), ((160, 239), (200, 120, 30))]


def nav_pixels(w=240, h=40):
    """Palette indices: 0 white, 1 dark grey, then one per button."""
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            index = next(i for i, ((a, b), _) in enumerate(BUTTONS) if a <= x <= b)
            border = y in (0, h - 1) or x in (BUTTONS[index][0][0], BUTTONS[index][0][1])
            row.append(1 if border else 2 + index)
        rows.append(row)
    return rows


def lzw(indices, min_code_size):
    """GIF LZW: variable-width codes, least significant bit first."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    table = {bytes([i]): i for i in range(clear)}
    width, next_code = min_code_size + 1, end + 1
    out, acc, nbits = bytearray(), 0, 0

    def emit(code):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    emit(clear)
    prefix = b""
    for i in indices:
        candidate = prefix + bytes([i])
        if candidate in table:
            prefix = candidate
            continue
        emit(table[prefix])
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            emit(clear)
            table = {bytes([k]): k for k in range(clear)}
            width, next_code = min_code_size + 1, end + 1
        prefix = bytes([i])
    if prefix:
        emit(table[prefix])
    emit(end)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def write_gif(path):
    rows = nav_pixels()
    h, w = len(rows), len(rows[0])
    palette = [(255, 255, 255), (60, 60, 60)] + [c for _, c in BUTTONS]
    palette += [(0, 0, 0)] * (8 - len(palette))
    data = b"GIF89a" + struct.pack("<HHBBB", w, h, 0xF2, 0, 0)
    data += b"".join(bytes(c) for c in palette)
    data += b"\x21\xF9\x04\x01\x00\x00\x00\x00"  # transparent index 0
    data += b"," + struct.pack("<HHHHB", 0, 0, w, h, 0)
    coded = lzw([p for row in rows for p in row], 3)
    data += b"\x03"
    for i in range(0, len(coded), 255):
        piece = coded[i:i + 255]
        data += bytes([len(piece)]) + piece
    data += b"\x00;"
    path.write_bytes(data)


def chart_pixels(w=200, h=120):
    bars = [30, 70, 55, 95, 80]
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            bar = (x - 10) // 38
            inside = 0 <= bar < len(bars) and (x - 10) % 38 < 28 and h - y <= bars[bar]
            row.append((50 + 40 * bar, 90, 200 - 30 * bar) if inside else (245, 245, 235))
        rows.append(row)
    return rows


def write_png(path):
    rows = chart_pixels()
    h, w = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    path.write_bytes(data)


def write_bmp(path, w=320, h=48):
    stride = (w * 3 + 3) & ~3
    pixels = bytearray()
    for y in reversed(range(h)):
        for x in range(w):
            t = x / (w - 1)
            stripe = (y // 8) % 2 == 0 and x % 64 < 4
            r, g, b = (255, 255, 255) if stripe else (int(30 + 120 * t), int(60 + 80 * t), int(140 + 100 * (1 - t)))
            pixels += bytes((b, g, r))
        pixels += b"\x00" * (stride - w * 3)
    header = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
    header += struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    path.write_bytes(header + pixels)


if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    write_gif(OUT / "nav.gif")
    write_png(OUT / "chart.png")
    write_bmp(OUT / "banner.bmp")
