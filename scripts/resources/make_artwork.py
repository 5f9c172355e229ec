#!/usr/bin/env python3
"""Draws the product's own artwork into resources/images: the Korvane wordmark (SVG and PNG),
small interface icons and the background pictures. Pure Python (zlib only), deterministic.

Run from the repository root: python3 scripts/resources/make_artwork.py
"""
import colorsys
import math
import os
import struct
import sys
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'resources', 'images')

# ----------------------------------------------------------------------------------------------
# PNG writing


def write_png(path, width, height, rows, alpha):
    """rows: iterable of bytes objects, each width * (4 if alpha else 3) long."""
    raw = bytearray()
    for row in rows:
        raw.append(0)
        raw.extend(row)
    colour_type = 6 if alpha else 2

    def chunk(tag, data):
        c = struct.pack('>I', len(data)) + tag + data
        return c + struct.pack('>I', zlib.crc32(tag + data) & 0xffffffff)

    png = b'\x89PNG\r\n\x1a\n'
    png += chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, colour_type, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(bytes(raw), 9))
    png += chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(png)


def clamp8(v):
    return 0 if v <= 0 else (255 if v >= 255 else int(v))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


# Palette: deep violet night, magenta and electric purple accents.
DEEP = (12, 2, 19)
NIGHT = (30, 8, 52)
VIOLET = (81, 28, 227)
MAGENTA = (195, 21, 255)
PINK = (229, 25, 255)

# ----------------------------------------------------------------------------------------------
# Wordmark geometry, in a 255.94 x 53.4 box: a meter-bar mark under a ceiling, then KORVANE.

TOP, BOTTOM, T = 8.0, 45.4, 5.0


class Hole(list):
    """A contour that cuts out of the shapes it lies in."""


def signed_area(poly):
    return sum(poly[i][0] * poly[(i + 1) % len(poly)][1] - poly[(i + 1) % len(poly)][0] * poly[i][1]
               for i in range(len(poly))) / 2


def oriented(shapes):
    """Every outline clockwise on screen, every hole the other way: non-zero filling then joins
    overlapping strokes and cuts the holes."""
    out = []
    for poly in shapes:
        pts = list(poly)
        positive = signed_area(pts) > 0
        if positive == isinstance(poly, Hole):
            pts.reverse()
        out.append(pts)
    return out


def rect(x, y, w, h):
    return [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]


def ring(x, y, w, h, t, r):
    """Rounded-rectangle outline as two contours (even-odd)."""
    def rounded(x, y, w, h, r, n=6):
        pts = []
        corners = [(x + w - r, y + r, -90), (x + w - r, y + h - r, 0), (x + r, y + h - r, 90), (x + r, y + r, 180)]
        for cx, cy, a0 in corners:
            for i in range(n + 1):
                a = math.radians(a0 + 90.0 * i / n)
                pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        return pts
    return [rounded(x, y, w, h, r), Hole(rounded(x + t, y + t, w - 2 * t, h - 2 * t, max(r - t, 0.5)))]


def letter(ch, x):
    w = 24.0
    mid = (TOP + BOTTOM) / 2
    if ch == 'K':
        return [rect(x, TOP, T, BOTTOM - TOP),
                [(x + T, mid - 2), (x + w - 6, TOP), (x + w, TOP), (x + T + 3, mid + 2)],
                [(x + T + 3, mid - 2), (x + w, BOTTOM), (x + w - 6, BOTTOM), (x + T, mid + 2)]]
    if ch == 'O':
        return ring(x, TOP, w, BOTTOM - TOP, T, 9)
    if ch == 'R':
        return ring(x, TOP, w, mid - TOP + T / 2, T, 7) + [rect(x, mid, T, BOTTOM - mid),
                [(x + 9, mid), (x + 15, mid), (x + w, BOTTOM), (x + w - 6, BOTTOM)]]
    if ch == 'V':
        return [[(x, TOP), (x + 5.5, TOP), (x + w / 2, BOTTOM - 7.5), (x + w - 5.5, TOP), (x + w, TOP),
                 (x + w / 2 + 2.6, BOTTOM), (x + w / 2 - 2.6, BOTTOM)]]
    if ch == 'A':
        return [[(x, BOTTOM), (x + w / 2 - 2.6, TOP), (x + w / 2 + 2.6, TOP), (x + w, BOTTOM), (x + w - 5.5, BOTTOM),
                 (x + w / 2, TOP + 8.5), (x + 5.5, BOTTOM)], rect(x + 5.5, mid + 5, w - 11, 4.5)]
    if ch == 'N':
        return [rect(x, TOP, T, BOTTOM - TOP), rect(x + w - T, TOP, T, BOTTOM - TOP),
                [(x, TOP), (x + T + 1, TOP), (x + w, BOTTOM), (x + w - T - 1, BOTTOM)]]
    if ch == 'E':
        return [rect(x, TOP, T, BOTTOM - TOP), rect(x, TOP, w - 2, T), rect(x, mid - T / 2, w - 6, T),
                rect(x, BOTTOM - T, w - 2, T)]
    raise ValueError(ch)


def mark():
    shapes = ring(0.5, 3.0, 47.4, 47.4, 3.2, 9)
    ceiling = 14.0
    shapes.append(rect(8.0, ceiling - 3.2, 31.4, 1.8))          # the limiter's ceiling
    heights = [12, 22, 34, 30, 34, 18, 10]                       # bars that the ceiling caps
    for i, h in enumerate(heights):
        top = max(43.0 - h, ceiling)
        shapes.append(rect(8.4 + i * 4.5, top, 3.0, 43.0 - top))
    return shapes


def wordmark_shapes():
    shapes = mark()
    x = 58.2
    for ch in 'KORVANE':
        shapes += letter(ch, x)
        x += 28.6
    return oriented(shapes)


def svg_path(shapes, scale=1.0):
    parts = []
    for poly in shapes:
        pts = ['%.2f %.2f' % (px * scale, py * scale) for px, py in poly]
        parts.append('M' + ' L'.join(pts) + ' Z')
    return ' '.join(parts)


def write_logo_svg(name, view_w, view_h, colour, scale):
    d = svg_path(wordmark_shapes(), scale)
    with open(os.path.join(OUT, name), 'w') as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 %s %s" width="%s" height="%s">\n'
                % (view_w, view_h, view_w, view_h))
        f.write('  <path fill="%s" fill-rule="nonzero" d="%s"/>\n' % (colour, d))
        f.write('</svg>\n')


def rasterise(shapes, width, height, scale, samples=3):
    """Coverage (0..1) per pixel of polygons filled by the non-zero rule, by supersampled scanlines."""
    edges = []
    for poly in shapes:
        n = len(poly)
        for i in range(n):
            x0, y0 = poly[i]
            x1, y1 = poly[(i + 1) % n]
            if y0 != y1:
                edges.append((x0 * scale, y0 * scale, x1 * scale, y1 * scale))
    acc = [[0] * width for _ in range(height)]
    for py in range(height):
        for s in range(samples):
            y = py + (s + 0.5) / samples
            xs = []
            for x0, y0, x1, y1 in edges:
                if (y0 <= y < y1) or (y1 <= y < y0):
                    xs.append((x0 + (y - y0) * (x1 - x0) / (y1 - y0), 1 if y1 > y0 else -1))
            xs.sort()
            spans, winding, start_x = [], 0, 0.0
            for xv, d in xs:
                if winding == 0:
                    start_x = xv
                winding += d
                if winding == 0:
                    spans.append((start_x, xv))
            row = acc[py]
            for a, b in spans:
                for sx in range(samples):
                    off = (sx + 0.5) / samples
                    start = max(0, math.ceil(a - off))
                    end = min(width, math.ceil(b - off))
                    for px in range(start, end):
                        row[px] += 1
    full = samples * samples
    return [[v / full for v in row] for row in acc]


def write_logo_png(name, width, height, colour):
    scale = min(width / 255.94, height / 53.4)
    cov = rasterise(wordmark_shapes(), width, height, scale)
    rows = []
    for r in cov:
        row = bytearray()
        for c in r:
            row += bytes((colour[0], colour[1], colour[2], clamp8(c * 255 + 0.5)))
        rows.append(bytes(row))
    write_png(os.path.join(OUT, name), width, height, rows, True)


# ----------------------------------------------------------------------------------------------
# Icons (100 x 100 view boxes, white so that the interface can recolour them)

ICONS = {
    'arrow_up.svg': '<path fill="#FFFFFF" d="M50 18 L82 56 L62 56 L62 84 L38 84 L38 56 L18 56 Z"/>',
    'lock.svg': '<path fill="#FFFFFF" fill-rule="evenodd" d="M30 44 L30 32 C30 20 39 12 50 12 C61 12 70 20 70 32 L70 44 '
                'L78 44 L78 88 L22 88 L22 44 Z M39 44 L61 44 L61 32 C61 25 56 21 50 21 C44 21 39 25 39 32 Z '
                'M46 60 L54 60 L54 74 L46 74 Z"/>',
    'power_icon.svg': '<path fill="none" stroke="#FFFFFF" stroke-width="8" stroke-linecap="round" '
                      'd="M32 28 A30 30 0 1 0 68 28"/><path fill="none" stroke="#FFFFFF" stroke-width="8" '
                      'stroke-linecap="round" d="M50 12 L50 48"/>',
    'global_icon.svg': '<g fill="none" stroke="#FFFFFF" stroke-width="5"><circle cx="50" cy="50" r="36"/>'
                       '<ellipse cx="50" cy="50" rx="15" ry="36"/><path d="M14 50 L86 50"/>'
                       '<path d="M20 31 L80 31"/><path d="M20 69 L80 69"/></g>',
}


def write_icons():
    for name, body in ICONS.items():
        with open(os.path.join(OUT, name), 'w') as f:
            f.write('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100" width="100" height="100">\n  %s\n</svg>\n'
                    % body)


# ----------------------------------------------------------------------------------------------
# Background pictures


def picture(name, width, height, shade, alpha=False):
    rows = []
    for y in range(height):
        row = bytearray()
        shade(y, row)
        rows.append(bytes(row))
    write_png(os.path.join(OUT, name), width, height, rows, alpha)
    print('wrote', name, width, height)


def glow(d, w):
    return math.exp(-(d * d) / (w * w))


def hearing_pulse(width, height):
    cx, cy = width * 0.3, height * 0.55
    dx2 = [(x - cx) ** 2 for x in range(width)]
    spacing = height * 0.11

    def shade(y, row):
        dy2 = (y - cy) ** 2
        base = mix(DEEP, NIGHT, y / height)
        a = top_fade(y, height, 0.3)
        for x in range(width):
            r = math.sqrt(dx2[x] + dy2)
            phase = (r % spacing) / spacing
            ringv = glow(phase - 0.5, 0.07) * math.exp(-r / (width * 0.45))
            core = math.exp(-r / (height * 0.18))
            c = mix(base, MAGENTA, min(1.0, ringv * 0.9 + core * 0.6))
            row += bytes((clamp8(c[0]), clamp8(c[1]), clamp8(c[2]), a))
    return shade


def top_fade(y, height, share=0.22):
    """Alpha (0..255) that fades a picture in over the top `share` of its height (smoothstep), so
    that its upper edge melts into the scene's backdrop instead of showing a seam."""
    t = min(1.0, y / (height * share))
    return clamp8(255 * t * t * (3 - 2 * t) + 0.5)


def sound_ripples(width, height):
    waves = [(0.25, 0.010, 0.0, VIOLET), (0.18, 0.014, 1.3, MAGENTA), (0.12, 0.021, 2.1, PINK), (0.22, 0.007, 4.0, VIOLET)]
    tables = [[height * (0.5 + a * math.sin(x * f * 0.6 + p) * math.sin(x * 0.0011 + p)) for x in range(width)]
              for a, f, p, _ in waves]

    def shade(y, row):
        base = mix(NIGHT, DEEP, abs(y / height - 0.5) * 2)
        a = top_fade(y, height, 0.4)
        for x in range(width):
            c = base
            for i, (_, _, _, col) in enumerate(waves):
                c = mix(c, col, glow(y - tables[i][x], 3.5 + 10 * glow(y - tables[i][x], 30)) * 0.85)
            row += bytes((clamp8(c[0]), clamp8(c[1]), clamp8(c[2]), a))
    return shade


def synth_terrain(width, height):
    horizon = height * 0.42
    ridge = [horizon - height * (0.10 + 0.07 * math.sin(x * 0.004) + 0.04 * math.sin(x * 0.0117 + 1.0)
                                 + 0.02 * math.sin(x * 0.031)) for x in range(width)]

    def shade(y, row):
        if y < horizon:
            sky = mix(DEEP, (70, 14, 90), (y / horizon) ** 2)
            a = top_fade(y, height, 0.3)
            for x in range(width):
                c = mix(sky, (24, 6, 40), 1.0 if y > ridge[x] else 0.0)
                c = mix(c, PINK, glow(y - ridge[x], 2.5) * 0.8)
                row += bytes((clamp8(c[0]), clamp8(c[1]), clamp8(c[2]), a))
            return
        depth = (y - horizon) / (height - horizon)
        z = 1.0 / max(depth, 1e-3)
        line_h = glow(((z * 3.0) % 1.0) - 0.5, 0.06)
        floor = mix((20, 4, 36), NIGHT, depth)
        for x in range(width):
            u = (x - width / 2) / (width / 2) * z
            line_v = glow(((u * 6.0) % 1.0) - 0.5, 0.05 * z + 0.01)
            c = mix(floor, MAGENTA, min(1.0, (line_h + line_v) * (0.25 + 0.75 * depth)))
            c = mix(c, PINK, glow(y - horizon, 3.0) * 0.7)
            row += bytes((clamp8(c[0]), clamp8(c[1]), clamp8(c[2]), 255))
    return shade


def hero_wave(width, height):
    centre = [height * (0.5 + 0.28 * math.sin(x * 2 * math.pi / width * 1.5) * math.cos(x * 0.0009)) for x in range(width)]
    thick = [height * (0.05 + 0.04 * (0.5 + 0.5 * math.sin(x * 0.0031))) for x in range(width)]

    def shade(y, row):
        for x in range(width):
            d = abs(y - centre[x])
            a = glow(d, thick[x])
            c = mix(VIOLET, PINK, x / width)
            row += bytes((clamp8(c[0]), clamp8(c[1]), clamp8(c[2]), clamp8(255 * a)))
    return shade


# The crossfeed picture is recoloured to the theme by its two dominant hue groups: the backdrop
# and the glow each hold a darker violet group and a brighter magenta group, a few hue steps
# apart (at the default theme's two accents), and the speakers are neutral so that they suit
# every theme.
CROSSFEED_DARK_HUE = 0.705
CROSSFEED_BRIGHT_HUE = 0.80


def hsv(h, s, v):
    r, g, b = colorsys.hsv_to_rgb(h, s, min(1.0, max(0.0, v)))
    return (r * 255, g * 255, b * 255)


def crossfeed_room(width, height):
    cx, cy = width / 2, height * 0.45
    floor_y = height * 0.7

    def shade(y, row):
        for x in range(width):
            u, v = (x - cx) / width, (y - cy) / height
            r = math.hypot(u, v)
            # Violet walls, lit towards the middle; darker below the floor line.
            wall = 0.11 + 0.24 * max(0.0, 1.0 - r * 1.7)
            if y > floor_y:
                wall *= max(0.45, 1.0 - (y - floor_y) / (height * 0.4))
            # Magenta light: a pool on the floor and a band along the back wall.
            pool = glow((x - cx) / (width * 0.3), 1.0) * glow((y - height * 0.8) / (height * 0.08), 1.0)
            band = glow((y - floor_y) / (height * 0.012), 1.0) * glow((x - cx) / (width * 0.42), 1.0)
            light = min(1.0, pool * 0.9 + band * 0.8)
            c = mix(hsv(CROSSFEED_DARK_HUE, 0.86, wall), hsv(CROSSFEED_BRIGHT_HUE, 0.9, 0.25 + 0.45 * light), min(1.0, light * 1.6))
            row += bytes((clamp8(c[0]), clamp8(c[1]), clamp8(c[2])))
    return shade


def crossfeed_glow(width, height):
    cx, cy = width / 2, height * 0.45

    def shade(y, row):
        for x in range(width):
            r = math.hypot((x - cx) / width, (y - cy) / height)
            a = max(0.0, 1.0 - r * 2.0) ** 2
            if a < 0.04:
                row += b'\x00\x00\x00\x00'
                continue
            # A magenta core inside a violet halo.
            t = min(1.0, max(0.0, (r - 0.2) / 0.15))
            c = mix(hsv(CROSSFEED_BRIGHT_HUE, 0.85, 1.0), hsv(CROSSFEED_DARK_HUE, 0.85, 0.8), t)
            row += bytes((clamp8(c[0]), clamp8(c[1]), clamp8(c[2]), clamp8(255 * a)))
    return shade


def speaker_pixel(x, y, bx, by, bw, bh):
    """Colour and alpha of a speaker cabinet at (bx, by) of size bw x bh, or None outside: dark
    neutral greys, light rims on the two drivers."""
    if not (bx <= x < bx + bw and by <= y < by + bh):
        return None
    cx = bx + bw / 2
    for (fy, fr) in ((by + bh * 0.28, bw * 0.22), (by + bh * 0.66, bw * 0.36)):
        d = math.hypot(x - cx, y - fy)
        if d < fr:
            ringv = glow(d - fr * 0.92, fr * 0.05) + 0.6 * glow(d, fr * 0.18) + 0.25 * glow(d - fr * 0.55, fr * 0.04)
            return mix((14, 14, 16), (150, 150, 156), min(1.0, ringv)), 255
    edge = min(x - bx, bx + bw - x, y - by, by + bh - y)
    return mix((24, 24, 27), (96, 96, 102), glow(edge, 4.0) * 0.8), 255


def crossfeed_speakers(width, height):
    bw, bh = width * 0.2, height * 0.48
    boxes = [(width * 0.12, height * 0.3), (width * 0.68, height * 0.3)]

    def shade(y, row):
        for x in range(width):
            out = None
            for bx, by in boxes:
                out = out or speaker_pixel(x, y, bx, by, bw, bh)
            if out is None:
                row += b'\x00\x00\x00\x00'
            else:
                c, a = out
                row += bytes((clamp8(c[0]), clamp8(c[1]), clamp8(c[2]), a))
    return shade


def neon_speakers(width, height):
    bw, bh = width * 0.16, height * 0.62
    boxes = [(width * 0.2, height * 0.2), (width * 0.64, height * 0.2)]

    def shade(y, row):
        for x in range(width):
            out = None
            for bx, by in boxes:
                out = out or speaker_pixel(x, y, bx, by, bw, bh)
            if out is None:
                neon = glow(y - height * 0.88, 4.0) + glow(y - height * 0.12, 3.0)
                c = mix(mix(DEEP, NIGHT, y / height), PINK, min(1.0, neon))
            else:
                c = out[0]
            row += bytes((clamp8(c[0]), clamp8(c[1]), clamp8(c[2])))
    return shade


def login_picture(width, height):
    cx, cy = width * 0.5, height * 0.45

    def shade(y, row):
        for x in range(width):
            r = math.hypot(x - cx, y - cy) / width
            c = mix(mix(VIOLET, DEEP, min(1.0, r * 2.2)), MAGENTA, glow(math.sin(r * 40.0), 0.12) * max(0.0, 0.6 - r))
            row += bytes((clamp8(c[0]), clamp8(c[1]), clamp8(c[2])))
    return shade


def main():
    os.makedirs(OUT, exist_ok=True)
    write_logo_svg('Logo_R_PDF.svg', '255.94', '53.4', '#FFFFFF', 1.0)
    write_icons()
    write_logo_png('Logo_R_White.png', 1189, 249, (255, 255, 255))
    if '--logos-only' in sys.argv:
        return
    pictures = [
        ('hero_vira_hearing_pulse.png', 3038, 1248, hearing_pulse, True),
        ('hero_sound_ripples_b.png', 2688, 721, sound_ripples, True),
        ('hero_synth_terrain.png', 2688, 752, synth_terrain, True),
        ('Tessaly_Hero_Wave.png', 3510, 477, hero_wave, True),
        ('crossfeed_background_isolated.png', 1520, 1354, crossfeed_room, False),
        ('crossfeed_radial_gradient_blur_1.png', 1520, 1354, crossfeed_glow, True),
        ('crossfeed_speakers.png', 1520, 1354, crossfeed_speakers, True),
        ('login-image.png', 1064, 784, login_picture, False),
        ('multimedia-acoustic-sound-speakers-with-neon-lighting 2.png', 1920, 913, neon_speakers, False),
    ]
    # --only=a.png,b.png redraws just those pictures.
    only = [a.split('=', 1)[1].split(',') for a in sys.argv if a.startswith('--only=')]
    for name, width, height, make, alpha in pictures:
        if not only or name in only[0]:
            picture(name, width, height, make(width, height), alpha)


if __name__ == '__main__':
    main()
