#!/usr/bin/env python3
"""Looks at frames that shprender --raw wrote (run by check_blender.sh).

  frame_check.py same DIR_A DIR_B       the frames are the same, byte for byte
  frame_check.py oklab DIR_A DIR_B      the largest and mean colour difference
                                        (OKLab x 100) of pixels both frames draw
  frame_check.py pinholes DIR           no background pixel inside the outline
  frame_check.py top-colour DIR R G B   the topmost drawn pixel of the middle
                                        column is nearest to R G B (0..63) of
                                        the colours the frame shows
"""
import math
import os
import sys


def frames(folder):
    names = sorted(n for n in os.listdir(folder) if n.startswith("frame-") and n.endswith(".raw"))
    palette = open(os.path.join(folder, "palette.raw"), "rb").read()
    return [(n, open(os.path.join(folder, n), "rb").read()) for n in names], palette


def colour(palette, index):
    return tuple(palette[index * 3 + c] for c in range(3))


def oklab(rgb):
    def linear(v):
        c = v / 63
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(v) for v in rgb)
    l = (0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b) ** (1 / 3)
    m = (0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b) ** (1 / 3)
    s = (0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b) ** (1 / 3)
    return (0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s)


def pinholes(pixels):
    background = pixels[0]
    top, bottom = [200] * 320, [-1] * 320
    for y in range(200):
        for x in range(320):
            if pixels[y * 320 + x] != background:
                top[x] = min(top[x], y)
                bottom[x] = y
    holes = 0
    for y in range(200):
        row = pixels[y * 320:(y + 1) * 320]
        drawn = [x for x in range(320) if row[x] != background]
        if not drawn:
            continue
        for x in range(drawn[0] + 3, drawn[-1] - 2):
            if row[x] == background and top[x] + 3 <= y <= bottom[x] - 3:
                holes += 1
    return holes


def main():
    what = sys.argv[1]
    if what == "same":
        (a, pa), (b, pb) = frames(sys.argv[2]), frames(sys.argv[3])
        if pa != pb or a != b:
            print("the frames differ")
            return 1
        print("the same %d frames" % len(a))
    elif what == "oklab":
        (a, pa), (b, pb) = frames(sys.argv[2]), frames(sys.argv[3])
        worst, total, n = 0.0, 0.0, 0
        for (_, fa), (_, fb) in zip(a, b):
            for x, y in zip(fa, fb):
                if x == fa[0] or y == fb[0]:
                    continue
                d = math.dist(oklab(colour(pa, x)), oklab(colour(pb, y))) * 100
                worst, total, n = max(worst, d), total + d, n + 1
        print("OKLab x 100: largest %.1f, mean %.2f over %d pixels" % (worst, total / max(n, 1), n))
        return 1 if n == 0 else 0
    elif what == "pinholes":
        found, palette = frames(sys.argv[2])
        holes = {name: pinholes(pixels) for name, pixels in found}
        bad = {k: v for k, v in holes.items() if v}
        if bad:
            print("pinholes:", bad)
            return 1
        print("no pinholes in %d frames" % len(found))
    elif what == "top-colour":
        found, palette = frames(sys.argv[2])
        want = tuple(int(v) for v in sys.argv[3:6])
        pixels = found[0][1]
        for y in range(200):
            index = pixels[y * 320 + 160]
            if index != pixels[0]:
                shown = {colour(palette, i) for i in set(pixels) if i != pixels[0]}
                nearest = min(shown, key=lambda c: math.dist(c, want))
                if colour(palette, index) != nearest:
                    print("the top of the middle column is", colour(palette, index), "not", nearest)
                    return 1
                print("the top of the middle column is", nearest)
                return 0
        print("nothing drawn in the middle column")
        return 1
    return 0


sys.exit(main())
