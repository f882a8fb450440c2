"""A small picture of one icon of the net pages, and its bytes as a 24-bit
BMP file. Standard library only."""

import math
import struct

HEIGHT = 25  # every icon of the net pages is 25 pixels high
WHITE = (255, 255, 255)

# A pixel font, 5 rows high, for the few letters that the small icons carry.
GLYPHS = {
    "C": ["###", "#..", "#..", "#..", "###"],
    "I": ["###", ".#.", ".#.", ".#.", "###"],
    "N": ["#..#", "##.#", "#.##", "#..#", "#..#"],
    "U": ["#.#", "#.#", "#.#", "#.#", "###"],
}


def text_width(letters):
    """Width in pixels of `letters` written with Canvas.text."""
    return sum(len(GLYPHS[letter][0]) + 1 for letter in letters) - 1 if letters else 0


class Canvas:
    """A white picture of w x HEIGHT pixels, (0, 0) at the top left."""

    def __init__(self, width):
        self.width = width
        self.rows = [[WHITE] * width for _ in range(HEIGHT)]

    def dot(self, x, y, color):
        if 0 <= x < self.width and 0 <= y < HEIGHT:
            self.rows[y][x] = color

    def box(self, x0, y0, x1, y1, color):
        """Fills the rectangle from (x0, y0) to (x1, y1), both included."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, color)

    def line(self, x0, y0, x1, y1, color, width=2):
        """A straight line, `width` pixels thick (steps of a quarter pixel)."""
        steps = round(4 * max(abs(x1 - x0), abs(y1 - y0), 1))
        for i in range(steps + 1):
            x = x0 + (x1 - x0) * i / steps
            y = y0 + (y1 - y0) * i / steps
            self.box(round(x), round(y), round(x) + width - 1, round(y) + width - 1, color)

    def polyline(self, points, color, width=2):
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            self.line(x0, y0, x1, y1, color, width)

    def disc(self, cx, cy, r, color):
        for y in range(HEIGHT):
            for x in range(self.width):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.dot(x, y, color)

    def ring(self, cx, cy, r, color):
        for y in range(HEIGHT):
            for x in range(self.width):
                if abs(((x - cx) ** 2 + (y - cy) ** 2) ** 0.5 - r) < 0.75:
                    self.dot(x, y, color)

    def arch(self, cx, base, half, rise, color):
        """The upper half of an ellipse standing on row `base`, `half` pixels
        to each side of cx and `rise` pixels high, drawn 2 pixels thick."""
        for step in range(41):
            angle = math.pi * step / 40
            x = cx + half * math.cos(angle)
            y = base - rise * math.sin(angle)
            self.box(round(x - 0.5), round(y - 0.5), round(x + 0.5), round(y + 0.5), color)

    def triangle(self, a, b, c, color):
        """Fills the triangle with the corners a, b and c."""

        def side(p, q, x, y):
            return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

        for y in range(HEIGHT):
            for x in range(self.width):
                s = (side(a, b, x, y), side(b, c, x, y), side(c, a, x, y))
                if all(v >= 0 for v in s) or all(v <= 0 for v in s):
                    self.dot(x, y, color)

    def text(self, x, y, letters, color):
        for letter in letters:
            for dy, row in enumerate(GLYPHS[letter]):
                for dx, cell in enumerate(row):
                    if cell == "#":
                        self.dot(x + dx, y + dy, color)
            x += len(GLYPHS[letter][0]) + 1

    def bmp(self):
        """The picture as a 24-bit BMP file: rows bottom up, BGR, each row
        padded to a multiple of four bytes."""
        pad = b"\0" * (-3 * self.width % 4)
        pixels = b"".join(
            b"".join(bytes((b, g, r)) for r, g, b in row) + pad for row in reversed(self.rows)
        )
        header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.width, HEIGHT, 1, 24, 0, len(pixels), 2835,
                           2835, 0, 0)
        return header + info + pixels
