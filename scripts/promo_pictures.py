#!/usr/bin/env python3
"""Draws the packaged promotion pictures into assets/promo/: the menu
advertisement (a bike on a sunset road under the game's name) and the
more-games tile. Plain zlib PNG writing, so it needs nothing installed."""
import math, os, struct, zlib

FONT = {  # 5x7 capitals, one row per string, '#' lit
    'M': ["#...#", "##.##", "#.#.#", "#...#", "#...#", "#...#", "#...#"],
    'O': [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    'T': ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    'B': ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    'R': ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    'A': [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    'W': ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"],
    'L': ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    'P': ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    'Y': ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    'N': ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    'G': [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."],
    'E': ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    'S': [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    '!': ["..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."],
    ' ': ["....."] * 7,
}


def write_png(path, w, h, pixel):
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            rows.extend(pixel(x, y))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def text_mask(text, scale, x0, y0):
    lit = set()
    for i, ch in enumerate(text):
        for r, row in enumerate(FONT[ch]):
            for c, v in enumerate(row):
                if v == '#':
                    for dy in range(scale):
                        for dx in range(scale):
                            lit.add((x0 + (i * 6 + c) * scale + dx, y0 + r * scale + dy))
    return lit


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def menu_ad(path):
    w, h = 640, 360
    title = text_mask("MOTO BRAWL", 7, (w - 10 * 6 * 7) // 2, 28)
    play = text_mask("PLAY NOW!", 4, (w - 9 * 6 * 4) // 2, 300)
    def pixel(x, y):
        if (x, y) in title:
            return (255, 236, 120, 255)
        if (x, y) in play:
            return (255, 255, 255, 255)
        horizon = 210
        if y < horizon:  # sunset sky with a low sun
            c = mix((40, 16, 70), (250, 120, 40), y / horizon)
            if math.hypot(x - 470, y - 190) < 60:
                c = mix(c, (255, 210, 90), 0.85)
        else:  # road toward the horizon with a dashed centre line
            c = (46, 44, 52)
            t = (y - horizon) / (h - horizon)
            half = 30 + t * 300
            if abs(x - w / 2) > half:
                c = (30, 70, 40)
            elif abs(x - w / 2) < 2 + t * 8 and int((y - horizon) ** 0.8) % 14 < 7:
                c = (240, 230, 200)
            # The button under "PLAY NOW!" (x 212 ... 428, y 300 ... 328), a
            # margin wider than the text all round, with no dash across it.
            if 290 <= y < 338 and 200 <= x < 440:
                c = mix((46, 44, 52), (0, 0, 0), 0.55)
        # The bike: two wheels and a frame between them.
        for cx in (250, 370):
            if 22 <= math.hypot(x - cx, y - 238) <= 30:
                return (20, 20, 24, 255)
        if 200 <= y <= 236 and 255 <= x <= 365 and abs((y - 200) - (x - 255) * 0.3) < 8:
            return (210, 40, 40, 255)
        if 190 <= y <= 205 and 300 <= x <= 330:
            return (210, 40, 40, 255)
        return c + (255,)
    write_png(path, w, h, pixel)


def more_games(path):
    w, h = 256, 256
    label = text_mask("GAMES", 6, (w - 5 * 6 * 6) // 2, 180)
    def pixel(x, y):
        if (x, y) in label:
            return (255, 255, 255, 255)
        c = mix((20, 90, 160), (10, 30, 70), y / h)
        if math.hypot(x - 128, y - 100) < 60:
            c = (250, 180, 40)
        return c + (255,)
    write_png(path, w, h, pixel)


if __name__ == "__main__":
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "promo")
    menu_ad(os.path.join(out, "menu_ad.png"))
    more_games(os.path.join(out, "more_games.png"))
