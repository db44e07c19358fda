#!/usr/bin/env python3
"""Draws the UI's button icons as white shapes on transparency (the buttons tint
them) and writes them as PNGs into assets/textures/ui/. Each icon is a test of
whether a point lies inside the shape, sampled 4 x 4 times per pixel for smooth
edges. Run it again after changing a shape:  python3 tools/make_ui_icons.py"""
import math
import os
import struct
import zlib

SIZE = 128
SAMPLES = 4


def ring(x, y, r0, r1):
    d = math.hypot(x, y)
    return r0 <= d <= r1


def in_polygon(x, y, pts):
    inside = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def bar(x, y, angle, half_len, half_width):
    c, s = math.cos(angle), math.sin(angle)
    u, v = x * c + y * s, -x * s + y * c
    return abs(u) <= half_len and abs(v) <= half_width


def gear(x, y):
    d = math.hypot(x, y)
    if d < 0.26:
        return False
    if d < 0.6:
        return True
    a = (math.atan2(y, x) / (2 * math.pi) * 8 + 0.25) % 1.0
    return d < 0.86 and a < 0.5


def restart(x, y):
    a = math.degrees(math.atan2(y, x)) % 360
    # A ring open at the upper right, with an arrow head at its upper end.
    if ring(x, y, 0.42, 0.66) and not (20 < a < 80):
        return True
    tip = (math.cos(math.radians(80)) * 0.54, math.sin(math.radians(80)) * 0.54)
    head = [(tip[0] - 0.02, tip[1] + 0.34), (tip[0] - 0.02, tip[1] - 0.34), (tip[0] + 0.34, tip[1])]
    return in_polygon(x, y, head)


def person(x, y):
    if math.hypot(x, y - 0.38) < 0.3:
        return True
    if -0.82 <= y <= -0.05:
        return (x / 0.62) ** 2 + ((y + 0.82) / 0.72) ** 2 <= 1
    return False


def arrow(x, y):
    return in_polygon(x, y, [(-0.7, 0.16), (0.1, 0.16), (0.1, 0.52), (0.72, 0.0), (0.1, -0.52), (0.1, -0.16), (-0.7, -0.16)])


def play(x, y):
    return in_polygon(x, y, [(-0.42, 0.66), (0.68, 0.0), (-0.42, -0.66)])


def close(x, y):
    return bar(x, y, math.pi / 4, 0.72, 0.15) or bar(x, y, -math.pi / 4, 0.72, 0.15)


def star(x, y):
    pts = []
    for i in range(10):
        r = 0.9 if i % 2 == 0 else 0.38
        a = math.pi / 2 + i * math.pi / 5
        pts.append((r * math.cos(a), r * math.sin(a) - 0.05))
    return in_polygon(x, y, pts)


def lock(x, y):
    # A padlock: a rounded body and its shackle.
    if -0.8 <= y <= 0.05 and abs(x) <= 0.62:
        return not (math.hypot(x, y + 0.3) < 0.12 or (abs(x) < 0.05 and -0.62 < y < -0.3))
    return y > 0.0 and ring(x, y - 0.05, 0.3, 0.46)


def check(x, y):
    return bar(x, y + 0.05, -math.pi / 4, 0.28, 0.13) and x < 0.0 or bar(x - 0.2, y - 0.1, math.pi / 4 + 0.1, 0.6, 0.13) and x > -0.18


def video(x, y):
    # A film camera: a rounded box and its lens cone, the badge of a rewarded ad.
    body = abs(x + 0.18) <= 0.5 and abs(y) <= 0.42
    cone = in_polygon(x, y, [(0.3, 0.1), (0.85, 0.4), (0.85, -0.4), (0.3, -0.1)])
    return body or cone


def rays(x, y):
    # Twelve soft wedges around a centre: the light behind a prize.
    d = math.hypot(x, y)
    if d > 0.98:
        return False
    a = (math.atan2(y, x) / (2 * math.pi) * 12) % 1.0
    return d < 0.18 or abs(a - 0.5) < 0.22


def bulb(x, y):
    if math.hypot(x, y - 0.18) < 0.5:
        return True
    return abs(x) <= 0.24 and -0.7 <= y <= -0.2 and not (-0.5 < y < -0.44)


def left(x, y):
    return arrow(-x, y)


def hourglass(x, y):
    # Slow motion: two glasses meeting at the waist, between a top and a bottom bar.
    if abs(x) <= 0.56 and 0.6 <= abs(y) <= 0.76:
        return True
    return abs(y) < 0.6 and abs(x) <= 0.08 + 0.36 * abs(y) / 0.6


def rounded_square(x, y, half, radius):
    qx, qy = max(abs(x) - half + radius, 0), max(abs(y) - half + radius, 0)
    return math.hypot(qx, qy) <= radius


def card(x, y):
    # A carousel entry's card.
    return rounded_square(x, y, 0.98, 0.3)


def card_selected(x, y):
    # The selected entry's card: a frame around it, apart by a thin gap.
    return rounded_square(x, y, 0.98, 0.3) and not (rounded_square(x, y, 0.9, 0.24) and
                                                    not rounded_square(x, y, 0.84, 0.2))


ICONS = {"settings": gear, "restart": restart, "characters": person, "next": arrow, "play": play, "close": close, "star": star,
         "lock": lock, "check": check, "video": video, "rays": rays, "bulb": bulb, "left": left,
         "hourglass": hourglass, "card": card, "card_selected": card_selected}


def render(shape):
    rows = []
    for py in range(SIZE):
        row = bytearray([0])  # no filter
        for px in range(SIZE):
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = ((px + (sx + 0.5) / SAMPLES) / SIZE) * 2 - 1
                    y = 1 - ((py + (sy + 0.5) / SAMPLES) / SIZE) * 2
                    hits += shape(x, y)
            row += bytes([255, 255, 255, round(255 * hits / (SAMPLES * SAMPLES))])
        rows.append(bytes(row))
    return b"".join(rows)


def write_png(path, pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "textures", "ui")
    os.makedirs(out, exist_ok=True)
    for name, shape in ICONS.items():
        write_png(os.path.join(out, name + ".png"), render(shape))
        print("wrote assets/textures/ui/" + name + ".png")


if __name__ == "__main__":
    main()
