#!/usr/bin/env python3
"""Draws the module's tool-bar strips (BMP) and cursors (CUR) into this folder.

Run by hand after changing a picture: python3 resources/images/make_images.py
The build embeds the files it writes; it does not run this script.
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
DARK = (64, 64, 64)
SHADOW = (128, 128, 128)
FACE = (192, 192, 192)
LIGHT = (224, 224, 224)
SURFACE = (168, 196, 232)
ORANGE = (255, 128, 0)
RED = (208, 0, 0)
BLUE = (0, 72, 200)
GREEN = (0, 140, 60)

CELL_W, CELL_H = 24, 23  # an image as a tool bar shows it; the strips are 24 high


class Canvas:
    """RGB pixels, None where transparent."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[None] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c, width=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            x = round(x0 + (x1 - x0) * i / n)
            y = round(y0 + (y1 - y0) * i / n)
            for dy in range(width):
                for dx in range(width):
                    self.set(x + dx, y + dy, c)

    def rect(self, x0, y0, x1, y1, c):
        self.line(x0, y0, x1, y0, c)
        self.line(x0, y1, x1, y1, c)
        self.line(x0, y0, x0, y1, c)
        self.line(x1, y0, x1, y1, c)

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def polygon(self, pts, c):
        """Fills the pixels whose centres lie inside pts."""
        ys = [p[1] for p in pts]
        for y in range(max(0, math.floor(min(ys))), min(self.h, math.ceil(max(ys)) + 1)):
            cy = y + 0.5
            xs = []
            for i in range(len(pts)):
                (ax, ay), (bx, by) = pts[i], pts[(i + 1) % len(pts)]
                if (ay <= cy) != (by <= cy):
                    xs.append(ax + (cy - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(math.ceil(a - 0.5), math.floor(b - 0.5) + 1):
                    self.set(x, y, c)

    def ring(self, cx, cy, r0, r1, c, a0=0.0, a1=360.0):
        """Pixels at distance r0..r1 from (cx, cy), angles a0..a1 degrees (y down, 0 = right)."""
        for y in range(self.h):
            for x in range(self.w):
                dx, dy = x + 0.5 - cx, y + 0.5 - cy
                d = math.hypot(dx, dy)
                a = math.degrees(math.atan2(dy, dx)) % 360.0
                inside = a0 <= a <= a1 if a0 <= a1 else (a >= a0 or a <= a1)
                if r0 <= d <= r1 and inside:
                    self.set(x, y, c)

    def blit(self, src, ox, oy):
        for y in range(src.h):
            for x in range(src.w):
                if src.px[y][x] is not None:
                    self.set(ox + x, oy + y, src.px[y][x])


# ---- tool pictures, each drawn into a 24 x 23 cell -------------------------------------------

def grid_point(u, v):
    """A point of the slanted 2 x 2 quad patch used by the pick tools."""
    tl, tr, br, bl = (8.0, 3.0), (22.0, 3.0), (16.0, 20.0), (2.0, 20.0)
    top = (tl[0] + (tr[0] - tl[0]) * u, tl[1] + (tr[1] - tl[1]) * u)
    bot = (bl[0] + (br[0] - bl[0]) * u, bl[1] + (br[1] - bl[1]) * u)
    return (top[0] + (bot[0] - top[0]) * v, top[1] + (bot[1] - top[1]) * v)


def mesh_patch(c, face_fill=None):
    c.polygon([grid_point(0, 0), grid_point(1, 0), grid_point(1, 1), grid_point(0, 1)], SURFACE)
    if face_fill:
        c.polygon([grid_point(0.5, 0.5), grid_point(1, 0.5), grid_point(1, 1), grid_point(0.5, 1)], face_fill)
    for k in (0, 0.5, 1):
        a, b = grid_point(k, 0), grid_point(k, 1)
        c.line(round(a[0]), round(a[1]), round(b[0]), round(b[1]), DARK)
        a, b = grid_point(0, k), grid_point(1, k)
        c.line(round(a[0]), round(a[1]), round(b[0]), round(b[1]), DARK)


def pick_edge(c):
    mesh_patch(c)
    a, b = grid_point(0.5, 0), grid_point(0.5, 1)
    c.line(round(a[0]) - 1, round(a[1]), round(b[0]) - 1, round(b[1]), ORANGE, width=2)


def pick_face(c):
    mesh_patch(c, face_fill=ORANGE)


def arrow_head(c, tipx, tipy, dx, dy, size, col):
    """A filled triangle pointing along (dx, dy) with its tip at (tipx, tipy) (continuous coordinates:
    pixel (x, y) covers x..x+1, y..y+1)."""
    n = math.hypot(dx, dy)
    dx, dy = dx / n, dy / n
    bx, by = tipx - dx * size, tipy - dy * size
    px, py = -dy * size * 0.8, dx * size * 0.8
    c.polygon([(tipx, tipy), (bx + px, by + py), (bx - px, by - py)], col)


def four_way(c, cx, cy, reach, col):
    """Shafts two pixels wide crossing at the pixel corner (cx + 1, cy + 1), an arrow head on each end."""
    s = 5 if reach > 7 else 3
    c.fill(cx - reach + s, cy, cx + reach - s + 1, cy + 1, col)
    c.fill(cx, cy - reach + s, cx + 1, cy + reach - s + 1, col)
    mx, my = cx + 1, cy + 1
    arrow_head(c, mx + reach, my, 1, 0, s, col)
    arrow_head(c, mx - reach, my, -1, 0, s, col)
    arrow_head(c, mx, my + reach, 0, 1, s, col)
    arrow_head(c, mx, my - reach, 0, -1, s, col)


def curved_arrow(c, cx, cy, r, col, head=5, a0=80.0, a1=320.0):
    """An arc from angle a0 to a1 (degrees, y down, so growing angles turn clockwise) ending in a head."""
    c.ring(cx, cy, r - 1.1, r + 1.1, col, a0, a1)
    a = math.radians(a1)
    dx, dy = -math.sin(a), math.cos(a)
    ex, ey = cx + r * math.cos(a), cy + r * math.sin(a)
    arrow_head(c, ex + dx * (head + 0.5), ey + dy * (head + 0.5), dx, dy, head + 1, col)


def box_with_corner(c, x0, y0, size, col):
    c.rect(x0, y0, x0 + size, y0 + size, DARK)
    k = size * 2 // 3
    s = size // 2 + 1
    c.fill(x0 + k, y0 + k, x0 + k + s, y0 + k + s, col)
    c.rect(x0 + k, y0 + k, x0 + k + s, y0 + k + s, BLACK)


def move(c):
    four_way(c, 11, 11, 10, BLUE)


def rotate(c):
    curved_arrow(c, 12, 12, 7.5, BLUE, head=4)


def scale(c):
    box_with_corner(c, 2, 2, 13, BLUE)


def strip(c, y0, y1, line=True):
    """Three quads in a row with the chain's line through their middles."""
    xs = [1, 8, 15, 22]
    c.fill(xs[0], y0, xs[-1], y1, SURFACE)
    c.rect(xs[0], y0, xs[-1], y1, DARK)
    for x in xs[1:-1]:
        c.line(x, y0, x, y1, DARK)
    if line:
        ym = (y0 + y1) // 2
        c.line(xs[0] + 1, ym, xs[-1] - 1, ym, RED, width=1)
        c.line(xs[0] + 1, ym + 1, xs[-1] - 1, ym + 1, RED, width=1)


def chain(c):
    strip(c, 6, 17)


def pointer(c, x, y):
    """A mouse arrow with its tip at (x, y)."""
    pts = [(x, y), (x, y + 11), (x + 3, y + 8), (x + 5, y + 12), (x + 7, y + 11), (x + 5, y + 7), (x + 9, y + 7)]
    c.polygon([(px + 0.5, py + 0.5) for px, py in pts], WHITE)
    for i in range(len(pts)):
        (ax, ay), (bx, by) = pts[i], pts[(i + 1) % len(pts)]
        c.line(ax, ay, bx, by, BLACK)


def chain_select(c):
    strip(c, 11, 21)
    pointer(c, 9, 2)
    c.line(9, 2, 9, 16, BLACK)


def chain_point(c):
    strip(c, 6, 17)
    c.ring(15.5, 6.5, 0, 3.6, BLACK)
    c.ring(15.5, 6.5, 0, 2.5, ORANGE)


def small_strip(c):
    strip(c, 15, 21)


def chain_move(c):
    small_strip(c)
    four_way(c, 11, 7, 7, BLUE)


def chain_rotate(c):
    small_strip(c)
    curved_arrow(c, 12, 7.5, 5, BLUE, head=3)


def chain_scale(c):
    small_strip(c)
    box_with_corner(c, 5, 0, 9, BLUE)


def chain_flip(c):
    small_strip(c)
    for y in range(0, 14, 3):
        c.line(11, y, 11, y + 1, BLACK)
    c.polygon([(9.5, 2), (9.5, 12), (2, 12)], BLUE)
    left = [(13.5, 2), (13.5, 12), (21, 12)]
    for i in range(3):
        (ax, ay), (bx, by) = left[i], left[(i + 1) % 3]
        c.line(round(ax - 0.5), round(ay), round(bx - 0.5), round(by - 0.5), BLUE)


def cell(draw, pressed):
    c = Canvas(CELL_W, CELL_H)
    if pressed:
        # A checked tool button: dithered light face inside a sunken frame, picture nudged down-right.
        for y in range(CELL_H):
            for x in range(CELL_W):
                c.set(x, y, WHITE if (x + y) % 2 else LIGHT)
        pic = Canvas(CELL_W, CELL_H)
        draw(pic)
        c.blit(pic, 1, 1)
        c.line(0, 0, CELL_W - 1, 0, SHADOW)
        c.line(0, 0, 0, CELL_H - 1, SHADOW)
        c.line(1, 1, CELL_W - 2, 1, BLACK)
        c.line(1, 1, 1, CELL_H - 2, BLACK)
        c.line(0, CELL_H - 1, CELL_W - 1, CELL_H - 1, WHITE)
        c.line(CELL_W - 1, 0, CELL_W - 1, CELL_H - 1, WHITE)
    else:
        draw(c)
    return c


def strip_of(tools):
    """Images 0..n-1 out, then n..2n-1 pressed, 24 pixels apart, in a strip 24 high."""
    images = [cell(t, False) for t in tools] + [cell(t, True) for t in tools]
    s = Canvas(CELL_W * len(images), 24)
    for i, img in enumerate(images):
        s.blit(img, CELL_W * i, 0)
    return s


# ---- file writers -----------------------------------------------------------------------------

def bmp_file(width, height, bpp, rows, palette):
    """rows: top-down lists of palette indices (1, 8 bits) or (r, g, b) tuples (24 bits)."""
    stride = ((width * bpp + 31) // 32) * 4
    data = bytearray()
    for row in reversed(rows):
        line = bytearray()
        if bpp == 24:
            for r, g, b in row:
                line += bytes((b, g, r))
        elif bpp == 8:
            line += bytes(row)
        else:
            for x0 in range(0, width, 8):
                byte = 0
                for k in range(8):
                    if x0 + k < width and row[x0 + k]:
                        byte |= 0x80 >> k
                line.append(byte)
        data += line + bytes(stride - len(line))
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    offset = 14 + 40 + len(pal)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, 0, len(data), 2835, 2835, len(palette), 0)
    return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + info + pal + bytes(data)


def write(name, blob):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(blob)


def write_strip(name, canvas, bpp):
    """The images (transparent pixels black) and the mask (1 = transparent), as two BMP files."""
    rows = [[p if p is not None else BLACK for p in row] for row in canvas.px]
    mask = [[1 if p is None else 0 for p in row] for row in canvas.px]
    if bpp == 8:
        colours = sorted({p for row in rows for p in row})
        palette = colours + [(k, k, k) for k in range(256 - len(colours))]
        index = {c: i for i, c in enumerate(colours)}
        write(name + ".bmp", bmp_file(canvas.w, canvas.h, 8, [[index[p] for p in row] for row in rows], palette))
    else:
        write(name + ".bmp", bmp_file(canvas.w, canvas.h, 24, rows, []))
    write(name + "_mask.bmp", bmp_file(canvas.w, canvas.h, 1, mask, [BLACK, WHITE]))


def cur_file(canvas, hot_x, hot_y):
    """A 32 x 32 two-colour cursor: XOR image (white where drawn white) and AND mask."""
    xor = [[1 if p == WHITE else 0 for p in row] for row in canvas.px]
    andm = [[1 if p is None else 0 for p in row] for row in canvas.px]

    def plane(rows):
        out = bytearray()
        for row in reversed(rows):
            for x0 in range(0, 32, 8):
                out.append(sum(0x80 >> k for k in range(8) if row[x0 + k]))
        return bytes(out)

    image = plane(xor) + plane(andm)
    info = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 1, 0, len(image), 0, 0, 2, 0)
    pal = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    body = info + pal + image
    entry = struct.pack("<BBBBHHII", 32, 32, 2, 0, hot_x, hot_y, len(body), 6 + 16)
    return struct.pack("<HHH", 0, 2, 1) + entry + body


def outlined(draw):
    """A cursor shape in black with a one-pixel white outline."""
    shape = Canvas(32, 32)
    draw(shape)
    c = Canvas(32, 32)
    for y in range(32):
        for x in range(32):
            if shape.px[y][x] is not None:
                for dy in (-1, 0, 1):
                    for dx in (-1, 0, 1):
                        c.set(x + dx, y + dy, WHITE)
    c.blit(shape, 0, 0)
    return c


def cursor_rotate(c):
    # An arc bulging downwards whose head points up and left, its tip at the hot spot (1, 1).
    c.ring(14.5, -2.5, 11.0, 13.0, BLACK, 15, 130)
    arrow_head(c, 1.0, 1.0, -1, -1, 7, BLACK)


def cursor_pick(c):
    c.line(15, 3, 15, 12, BLACK)
    c.line(15, 18, 15, 27, BLACK)
    c.line(3, 15, 12, 15, BLACK)
    c.line(18, 15, 27, 15, BLACK)
    c.set(15, 15, BLACK)


def cursor_scale(c):
    c.rect(9, 9, 21, 21, BLACK)
    c.fill(18, 18, 25, 25, BLACK)
    c.set(15, 15, BLACK)


def cursor_move(c):
    c.ring(16.5, 15.5, 3.0, 4.6, BLACK)


def main():
    write_strip("general_tools", strip_of([pick_edge, pick_face, move, rotate, scale]), 8)
    write_strip("chain_tools", strip_of([chain_select, chain, chain_point]), 8)
    write_strip("chain_transform", strip_of([chain_move, chain_rotate, chain_scale, chain_flip]), 24)
    for name, draw, hot in (("cursor_rotate", cursor_rotate, (1, 1)), ("cursor_pick", cursor_pick, (15, 15)),
                            ("cursor_scale", cursor_scale, (15, 15)), ("cursor_move", cursor_move, (16, 15))):
        write(name + ".cur", cur_file(outlined(draw), *hot))


if __name__ == "__main__":
    main()
