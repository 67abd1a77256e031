#!/usr/bin/env python3
"""Draws resources/logo.png: a 360 x 360 RGBA emblem of two stereo LFO waves in a ring.

The picture is built from signed distances, so every edge is antialiased without
supersampling, and written as a plain PNG with zlib; no imaging library is needed.
"""
import math
import struct
import sys
import zlib

SIZE = 360
CYAN = (0x19, 0xF0, 0xD8)
VIOLET = (0xC7, 0x7D, 0xFF)
CREAM = (0xF7, 0xEC, 0xD2)


def coverage(distance, half_width):
    return max(0.0, min(1.0, half_width - distance + 0.5))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def over(dst, colour, alpha):
    """Composites a straight-alpha colour over a straight-alpha pixel."""
    r, g, b, a = dst
    out_a = alpha + a * (1.0 - alpha)
    if out_a <= 0.0:
        return (0.0, 0.0, 0.0, 0.0)
    k = a * (1.0 - alpha)
    return (
        (colour[0] * alpha + r * k) / out_a,
        (colour[1] * alpha + g * k) / out_a,
        (colour[2] * alpha + b * k) / out_a,
        out_a,
    )


def wave_distance(x, y, cx, cy, amplitude, period, phase):
    """Approximate distance from (x, y) to the curve y = cy - A sin(2 pi (x - cx) / P + phase)."""
    k = 2.0 * math.pi / period
    arg = k * (x - cx) + phase
    fy = cy - amplitude * math.sin(arg)
    slope = -amplitude * k * math.cos(arg)
    return abs(y - fy) / math.sqrt(1.0 + slope * slope)


def pixel(px, py):
    x, y = px + 0.5, py + 0.5
    c = SIZE / 2.0
    dx, dy = x - c, y - c
    r = math.hypot(dx, dy)
    out = (0.0, 0.0, 0.0, 0.0)

    # Soft inner disc so the waves sit on a faint lens.
    disc = coverage(r - 150.0, 0.0)
    if disc > 0.0:
        out = over(out, (0x18, 0x1D, 0x2A), 0.85 * disc)

    # Outer ring, fading from cyan at the left to violet at the right.
    t = max(0.0, min(1.0, (x - 30.0) / 300.0))
    ring = coverage(abs(r - 160.0), 3.0)
    if ring > 0.0:
        out = over(out, mix(CYAN, VIOLET, t), ring)

    # Tick marks on the ring at the quarters, in cream.
    for angle in (0.0, 0.5 * math.pi, math.pi, 1.5 * math.pi):
        ux, uy = math.cos(angle), math.sin(angle)
        along = dx * ux + dy * uy
        across = abs(-dx * uy + dy * ux)
        if 132.0 <= along <= 148.0:
            out = over(out, CREAM, 0.5 * coverage(across, 1.5))

    # Two waves a quarter cycle apart: the left (cyan) and right (violet) LFO.
    if r < 150.0:
        fade = coverage(r - 128.0, 12.0)
        d_left = wave_distance(x, y, c, c, 52.0, 200.0, 0.0)
        d_right = wave_distance(x, y, c, c, 52.0, 200.0, -0.5 * math.pi)
        glow = math.exp(-(d_right / 9.0) ** 2) * 0.25
        out = over(out, VIOLET, glow * fade)
        out = over(out, VIOLET, coverage(d_right, 4.0) * fade)
        glow = math.exp(-(d_left / 9.0) ** 2) * 0.3
        out = over(out, CYAN, glow * fade)
        out = over(out, CYAN, coverage(d_left, 4.5) * fade)

        # A dot on each wave where the channels currently are.
        for (cx, colour, phase) in ((c - 50.0, CYAN, 0.0), (c + 25.0, VIOLET, -0.5 * math.pi)):
            cy = c - 52.0 * math.sin(2.0 * math.pi * (cx - c) / 200.0 + phase)
            d = math.hypot(x - cx, y - cy)
            out = over(out, colour, 0.35 * coverage(d - 13.0, 0.0))
            out = over(out, CREAM, coverage(d - 7.0, 0.0))

    return out


def main(path):
    rows = []
    for py in range(SIZE):
        row = bytearray([0])  # filter type: none
        for px in range(SIZE):
            r, g, b, a = pixel(px, py)
            row += bytes((round(r), round(g), round(b), round(a * 255.0)))
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/logo.png")
