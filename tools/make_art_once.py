#!/usr/bin/env python3
# USED ONCE, NOT PART OF THE BUILD. This script drew the first version of the pictures
# whose letters come from a typeface (title words, banner, header, PRESENTS, the key
# prompt, the corner emblem's capital): it renders the words with ImageMagick `convert`
# from fonts of Debian's fonts-dejavu-core and fonts-urw-base35 packages, applies the
# outline, fill and shading the catalogue describes, and writes art/pictures/<name>.txt. The art
# files it wrote were then touched up by hand and are the sources; do not run it again
# over them. Kept to show how the art began.
import subprocess, sys, os

ART = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'art', 'pictures')
PRESS_SIZE = 15
DV = '/usr/share/fonts/truetype/dejavu/'
URW = '/usr/share/fonts/opentype/urw-base35/'


class Grid:
    def __init__(self, w, h, v=0):
        self.w, self.h = w, h
        self.p = [[v] * w for _ in range(h)]

    def get(self, x, y):
        return self.p[y][x] if 0 <= x < self.w and 0 <= y < self.h else 0

    def set(self, x, y, v):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.p[y][x] = v

    def write(self, name, comment):
        with open(os.path.join(ART, name + '.txt'), 'w') as f:
            for line in comment.strip().split('\n'):
                f.write('# ' + line + '\n')
            f.write('size %d %d\n' % (self.w, self.h))
            for row in self.p:
                f.write(''.join('.123'[v] for v in row) + '\n')


def render(text, font, size, kerning=0, stretch=None):
    """A text as a tight 0/1 mask."""
    cmd = ['convert', '-font', font, '-pointsize', str(size), '+antialias']
    if kerning:
        cmd += ['-kerning', str(kerning)]
    cmd += ['label:' + text, '-trim', '+repage']
    if stretch:
        cmd += ['-sample', stretch]
    cmd += ['-threshold', '50%', '-compress', 'none', 'pbm:-']
    out = subprocess.run(cmd, capture_output=True, check=True).stdout.decode().split()
    assert out[0] == 'P1'
    w, h = int(out[1]), int(out[2])
    bits = ''.join(out[3:])
    m = Grid(w, h)
    for y in range(h):
        for x in range(w):
            m.p[y][x] = 1 if bits[y * w + x] == '1' else 0
    return m


def render_words(words, font, size, kerning=0):
    """Each word as a mask, all cut to the same rows so that they share a baseline."""
    raw = []
    for wd in words:
        cmd = ['convert', '-font', font, '-pointsize', str(size), '+antialias']
        if kerning:
            cmd += ['-kerning', str(kerning)]
        cmd += ['label:' + wd, '-threshold', '50%', '-compress', 'none', 'pbm:-']
        out = subprocess.run(cmd, capture_output=True, check=True).stdout.decode().split()
        w, h = int(out[1]), int(out[2])
        bits = ''.join(out[3:])
        raw.append([[1 if bits[y * w + x] == '1' else 0 for x in range(w)] for y in range(h)])
    rows = [y for r in raw for y in range(len(r)) if any(r[y])]
    top, bottom = min(rows), max(rows)
    masks = []
    for r in raw:
        cols = [x for x in range(len(r[0])) if any(r[y][x] for y in range(len(r)))]
        m = Grid(max(cols) - min(cols) + 1, bottom - top + 1)
        for y in range(top, bottom + 1):
            for x in range(min(cols), max(cols) + 1):
                m.p[y - top][x - min(cols)] = r[y][x]
        masks.append(m)
    return masks


def fit(text, font, maxw, maxh, kerning=0):
    best = None
    for size in range(6, 200):
        m = render(text, font, size, kerning)
        if m.w > maxw or m.h > maxh:
            break
        best = m
    return best


def fit_height(text, font, h, kerning=0):
    """Largest rendering whose ink is h rows tall or less."""
    best = None
    for size in range(6, 200):
        m = render(text, font, size, kerning)
        if m.h > h:
            break
        best = m
    return best


def stretch_rows(m, h):
    """Nearest-neighbour scaling to h rows."""
    g = Grid(m.w, h)
    for y in range(h):
        g.p[y] = list(m.p[min(m.h - 1, (y * m.h) // h)])
    return g


def shear(m, k):
    """Slant: the top moves right by k pixels per row."""
    extra = int(round(k * (m.h - 1)))
    s = Grid(m.w + extra, m.h)
    for y in range(m.h):
        dx = int(round(k * (m.h - 1 - y)))
        for x in range(m.w):
            if m.p[y][x]:
                s.p[y][x + dx] = 1
    return s


def dilate(m, n=1, diagonal=True):
    g = Grid(m.w + 2 * n, m.h + 2 * n)
    for y in range(m.h):
        for x in range(m.w):
            if m.p[y][x]:
                for dy in range(-n, n + 1):
                    for dx in range(-n, n + 1):
                        if diagonal or abs(dx) + abs(dy) <= n:
                            g.p[y + n + dy][x + n + dx] = 1
    return g


def pad(m, n):
    g = Grid(m.w + 2 * n, m.h + 2 * n)
    for y in range(m.h):
        for x in range(m.w):
            g.p[y + n][x + n] = m.p[y][x]
    return g


def paste(dst, m, ox, oy, colour):
    """colour: a number or a function (x, y) -> colour, in dst coordinates."""
    for y in range(m.h):
        for x in range(m.w):
            if m.p[y][x]:
                c = colour(ox + x, oy + y) if callable(colour) else colour
                dst.set(ox + x, oy + y, c)


def outlined(dst, mask, ox, oy, outline, inside):
    """The mask's letters with a one-pixel ring around them in `outline`, the letters
    themselves in `inside` (number or function)."""
    ring = dilate(mask, 1)
    paste(dst, ring, ox - 1, oy - 1, outline)
    paste(dst, mask, ox, oy, inside)


def checker(a, b):
    return lambda x, y: a if (x + y) % 2 == 0 else b


def center_x(total, w):
    return (total - w) // 2


# ---------------------------------------------------------------------------------------
def banner():
    # 219 x 31; the table covers rows 3 (from x 4) to 29 (to x 99): letters in rows 4-28.
    g = Grid(219, 31)
    m = fit('Multiplication', URW + 'C059-Bold.otf', 215, 23, kerning=1)
    ox, oy = center_x(219, m.w), 5
    outlined(g, m, ox, oy, 1, lambda x, y: 2 if (x % 2 == 0 and y % 2 == 0) else 0)
    g.write('bannerPicture', 'bannerPicture (start): the word Multiplication in outlined serif letters,\n'
            'outline colour 1, inside dotted with colour 2. 219 x 31.')


def titles():
    # Multiplying Decimals: 248 x 24, table rows 2-20 (row 21 to x 143).
    g = Grid(248, 24)
    m = fit('Multiplying Decimals', DV + 'DejaVuSans-BoldOblique.ttf', 244, 17, kerning=1)
    outlined(g, m, center_x(248, m.w), 3, 3, checker(1, 0))
    g.write('decimalsTitlePicture', 'programTitlePicture of pointprod: Multiplying Decimals in slanted capitals\n'
            'and small letters, outlined in colour 3, filled with a checker of colours 1 and 0. 248 x 24.')

    # Worksheets: 215 x 27, table rows 2-24 (row 25 to x 207).
    g = Grid(215, 27)
    m = fit('Worksheets', DV + 'DejaVuSans-BoldOblique.ttf', 211, 21, kerning=2)
    outlined(g, m, center_x(215, m.w), 3, 3, checker(1, 0))
    g.write('worksheetsTitlePicture', 'programTitlePicture of factsheet and prodsheet: Worksheets in slanted\n'
            'letters, outlined in colour 3, filled with a checker of colours 1 and 0. 215 x 27.')

    # Times Tables: 221 x 36, letters in rows 2-20, the bar in rows 28-32 (second run).
    g = Grid(221, 36)
    m = fit('Times Tables', URW + 'C059-Bold.otf', 217, 19, kerning=1)
    stripes = lambda x, y: (1, 2, 3)[(y // 2) % 3]
    paste(g, m, center_x(221, m.w), 2, stripes)
    # the slanted striped bar: a parallelogram, rows 28-32, leaning right
    for y in range(28, 33):
        shift = (32 - y)
        for x in range(8 + shift, 208 + shift):
            g.set(x, y, (1, 2, 3)[((x + y) // 3) % 3])
    g.write('timesTablesTitlePicture', 'programTitlePicture of timesdrill: Times Tables in serif letters filled with\n'
            'stripes of colours 1, 2 and 3; under them (second table run) a slanted striped bar.\n221 x 36.')


def presents():
    # 163 x 27, letters in rows 1-25.
    g = Grid(163, 27)
    m = stretch_rows(fit('PRESENTS', DV + 'DejaVuSansCondensed-Bold.ttf', 156, 25, kerning=4), 24)
    ox, oy = center_x(163, m.w) + 2, 1
    paste(g, m, ox, oy, 3)
    # letters: runs of columns holding ink
    cols = [any(m.p[y][x] for y in range(m.h)) for x in range(m.w)]
    spans, x = [], 0
    while x < m.w:
        if cols[x]:
            x0 = x
            while x < m.w and cols[x]:
                x += 1
            spans.append((x0, x))
        else:
            x += 1
    # each letter's leftmost pixel on a row gets the two-pixel stripe before it
    for (x0, x1) in spans:
        for y in range(m.h):
            xs = [x for x in range(x0, x1) if m.p[y][x]]
            if xs:
                c = 1 if (oy + y) % 2 == 0 else 2
                g.set(ox + xs[0] - 1, oy + y, c)
                g.set(ox + xs[0] - 2, oy + y, c)
    g.write('presentsPicture', 'presentsPicture (start): PRESENTS in capitals of colour 3, each letter edged on\n'
            'its left with a two-pixel stripe of colours 1 and 2 alternating row by row. 163 x 27.')


def header():
    # 320 x 51: the frame in rows 0-49.
    g = Grid(320, 51)
    top, bottom, left, right = 0, 49, 0, 319
    r = 25  # rounded ends: half circles
    cy = (top + bottom) / 2.0
    def inside(x, y, inset):
        rr = r - inset
        if x < left + r:
            return (x - (left + r)) ** 2 + (y - cy) ** 2 <= rr * rr
        if x > right - r:
            return (x - (right - r)) ** 2 + (y - cy) ** 2 <= rr * rr
        return top + inset <= y <= bottom - inset
    for y in range(0, 50):
        for x in range(320):
            if inside(x + 0.5 - 0.5, y, 0) and not inside(x, y, 2):
                g.set(x, y, 1)
            elif inside(x, y, 2) and not inside(x, y, 4):
                g.set(x, y, 2)
    font = DV + 'DejaVuSansCondensed-BoldOblique.ttf'
    gap = 16
    for size in range(20, 60):
        a2, b2 = render_words(['BRIGHT', 'MINDS'], font, size, kerning=3)
        if a2.w + gap + b2.w > 250 or a2.h > 30:
            break
        a, b = a2, b2
    total = a.w + gap + b.w
    ox = center_x(320, total)
    oy = (50 - a.h) // 2
    # first word: colour 3, shaded with 2 at the upper left
    paste(g, a, ox - 2, oy - 2, 2)
    paste(g, a, ox - 1, oy - 1, 2)
    paste(g, a, ox, oy, 3)
    # second word: colour 3, shaded with 1 at the lower right
    bx = ox + a.w + gap
    paste(g, b, bx + 2, oy + 2, 1)
    paste(g, b, bx + 1, oy + 1, 1)
    paste(g, b, bx, oy, 3)
    g.write('openingHeaderPicture', 'openingHeaderPicture (start): a wide frame with rounded ends outlined in\n'
            'colours 1 and 2, holding BRIGHT (colour 3 shaded with 2 at the upper left) and\n'
            'MINDS (colour 3 shaded with 1 at the lower right) in large slanted capitals. 320 x 51.')


def presskey():
    # 236 x 22: rows 2-20 (row 1 from x 60, row 21 to x 3).
    g = Grid(236, 22)
    font = DV + 'DejaVuSans-Bold.ttf'
    press, space, orw, esc = render_words(['Press', 'Space Bar', 'or', 'ESC'], font, 14, kerning=1)
    def rbox(x1, y1, x2, y2):
        for x in range(x1 + 2, x2 - 1):
            g.set(x, y1, 1); g.set(x, y2, 1)
        for y in range(y1 + 2, y2 - 1):
            g.set(x1, y, 1); g.set(x2, y, 1)
        for (x, y) in ((x1 + 1, y1 + 1), (x2 - 1, y1 + 1), (x1 + 1, y2 - 1), (x2 - 1, y2 - 1)):
            g.set(x, y, 1)
    pad_in, top = 5, 5
    total = press.w + 8 + (space.w + 2 * pad_in + 1) + 7 + orw.w + 7 + (esc.w + 2 * pad_in + 1)
    x = (236 - total) // 2 + 2
    px1 = x
    paste(g, press, x, top, 3)
    x += press.w + 8
    b1 = (x, 2, x + space.w + 2 * pad_in, 19)
    rbox(*b1)
    paste(g, space, x + pad_in + 1, top, 3)
    x = b1[2] + 7
    paste(g, orw, x, top, 3)
    x += orw.w + 7
    b2 = (x, 2, x + esc.w + 2 * pad_in, 19)
    rbox(*b2)
    paste(g, esc, x + pad_in + 1, top, 3)
    # the colour-2 line under Press, rising at its left end
    for xx in range(px1 + 3, b1[0] - 2):
        g.set(xx, 19, 2)
    for (xx, yy) in ((px1 + 2, 18), (px1 + 1, 17), (px1, 16)):
        g.set(xx, yy, 2)
    # under "or", joining the boxes
    for xx in range(b1[2] + 1, b2[0]):
        g.set(xx, 17, 2)
    g.write('pressKeyPicture', 'pressKeyPicture (start): Press Space Bar or ESC in colour 3, Space Bar and ESC\n'
            'each inside a rounded box outlined in colour 1; a colour-2 line under Press (rising\n'
            'at its left end) and under or, joining the boxes. 236 x 22.')


def read_font():
    glyphs, lines = {}, open(os.path.join(ART, '..', 'font.txt')).read().split('\n')
    for i, line in enumerate(lines):
        if line.startswith('char '):
            glyphs[int(line.split()[1])] = lines[i + 1:i + 9]
    return glyphs


def corner():
    # 51 x 56: the panel in rows 0-53.
    g = Grid(51, 56)
    for y in range(0, 54):
        for x in range(0, 51):
            g.set(x, y, 3 if (y < 3 or x < 3) else 1)
    m = fit('M', URW + 'Z003-MediumItalic.otf', 40, 34)
    m = fit_height('M', URW + 'URWBookman-DemiItalic.otf', 32)
    paste(g, m, 3 + center_x(48, m.w), 6, 0)
    # the word in the package's own small letters (art/font.txt), between two diamonds
    font = read_font()
    word = 'math'
    wx = 3 + center_x(48, 8 * len(word) - 1)
    for i, ch in enumerate(word):
        rows = font[ord(ch)]
        for y in range(8):
            for x in range(8):
                if rows[y][x] == '#':
                    g.set(wx + 8 * i + x, 42 + y, 0)
    for cx in (wx - 5, wx + 8 * len(word) + 3):
        for dy in range(-2, 3):
            for dx in range(-(2 - abs(dy)), 3 - abs(dy)):
                g.set(cx + dx, 47 + dy, 0)
    g.write('cornerPicture', 'cornerPicture (start): the emblem panel, top three rows and left three columns\n'
            'colour 3, the rest colour 1; a large ornamental capital M in colour 0 and the word\n'
            'math in small letters near the bottom. 51 x 56.')


if __name__ == '__main__':
    for name in sys.argv[1:] or ['banner', 'titles', 'presents', 'header', 'presskey', 'corner']:
        globals()[name]()
