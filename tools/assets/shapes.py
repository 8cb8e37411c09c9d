"""Vector shapes drawn as high-resolution masks: the four suits, stars, crowns and the jester cap."""
import math
from functools import lru_cache

from PIL import Image, ImageDraw, ImageFilter

MASK_SIZE = 1024
SUITS = ["♠", "♥", "♣", "♦"]
RED = (200, 24, 36, 255)
BLACK = (28, 28, 34, 255)
SUIT_COLOUR = {"♠": BLACK, "♥": RED, "♣": BLACK, "♦": RED}


def _heart_outline(steps=240):
    pts = []
    for i in range(steps):
        t = 2 * math.pi * i / steps
        x = 16 * math.sin(t) ** 3
        y = -(13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t))
        pts.append((x, y))
    return pts


def _fit(pts, size, margin=0.02):
    """Scales points into a size x size square, keeping the aspect, centred."""
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    w, h = max(xs) - min(xs), max(ys) - min(ys)
    k = size * (1 - 2 * margin) / max(w, h)
    ox = (size - w * k) / 2 - min(xs) * k
    oy = (size - h * k) / 2 - min(ys) * k
    return [(x * k + ox, y * k + oy) for x, y in pts]


def bezier(p0, p1, p2, steps=40):
    return [((1 - t) ** 2 * p0[0] + 2 * (1 - t) * t * p1[0] + t * t * p2[0],
             (1 - t) ** 2 * p0[1] + 2 * (1 - t) * t * p1[1] + t * t * p2[1])
            for t in (i / steps for i in range(steps + 1))]


def _stem(draw, cx, top, bottom, half_width):
    """A flared stem: narrow at the top, curving out to a wide foot."""
    left = bezier((cx - half_width * 0.12, top), (cx - half_width * 0.1, bottom - (bottom - top) * 0.1),
                   (cx - half_width, bottom))
    right = bezier((cx + half_width, bottom), (cx + half_width * 0.1, bottom - (bottom - top) * 0.1),
                    (cx + half_width * 0.12, top))
    draw.polygon(left + right, fill=255)


def _cropped(mask):
    return mask.crop(mask.getbbox())


@lru_cache(maxsize=None)
def suit_mask(suit):
    """The suit's shape as an L mask cropped to its bounds."""
    n = MASK_SIZE
    mask = Image.new("L", (n, n), 0)
    draw = ImageDraw.Draw(mask)
    if suit == "♥":
        draw.polygon(_fit(_heart_outline(), n), fill=255)
    elif suit == "♦":
        c = n / 2
        top, right, bottom, left = (c, 0), (c + n * 0.38, c), (c, n), (c - n * 0.38, c)
        pull = 0.12
        pts = []
        for a, b in [(top, right), (right, bottom), (bottom, left), (left, top)]:
            mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
            control = (mid[0] + (c - mid[0]) * pull, mid[1] + (c - mid[1]) * pull)
            pts += bezier(a, control, b)
        draw.polygon(pts, fill=255)
    elif suit == "♠":
        body = [(x, -y) for x, y in _heart_outline()]
        fitted = _fit(body, n * 0.82, margin=0)
        ox = (n - n * 0.82) / 2
        draw.polygon([(x + ox, y) for x, y in fitted], fill=255)
        _stem(draw, n / 2, n * 0.55, n * 0.98, n * 0.2)
    elif suit == "♣":
        r = n * 0.215
        c = n / 2
        for cx, cy in [(c, r + n * 0.01), (c - r * 1.12, n * 0.52), (c + r * 1.12, n * 0.52)]:
            draw.ellipse([cx - r, cy - r, cx + r, cy + r], fill=255)
        draw.polygon([(c, n * 0.2), (c - r * 0.9, n * 0.5), (c, n * 0.62), (c + r * 0.9, n * 0.5)], fill=255)
        _stem(draw, c, n * 0.5, n * 0.98, n * 0.17)
    else:
        raise ValueError(f"no such suit: {suit!r}")
    return _cropped(mask)


@lru_cache(maxsize=None)
def index_mask(suit):
    """The suit as the corner index draws it, about ten pixels wide in an overlapped hand: the
    club's three lobes stand apart and the spade rises to a long point, so that the two keep
    their outlines (a round top over a notched waist, a narrow tip over wide shoulders) where
    the pips' fuller shapes melt into the same blob. Hearts and diamonds are the pips' shapes."""
    n = MASK_SIZE
    c = n / 2
    mask = Image.new("L", (n, n), 0)
    draw = ImageDraw.Draw(mask)
    if suit == "♣":
        r = n * 0.2
        for cx, cy in [(c, r), (c - r * 1.3, n * 0.58), (c + r * 1.3, n * 0.58)]:
            draw.ellipse([cx - r, cy - r, cx + r, cy + r], fill=255)
        draw.ellipse([c - r * 0.25, n * 0.4, c + r * 0.25, n * 0.62], fill=255)
        _stem(draw, c, n * 0.5, n * 0.98, n * 0.12)
    elif suit == "♠":
        half = n * 0.46
        side = bezier((c, 0), (c, n * 0.22), (c - half, n * 0.68))  # hollow sides: a slim tip
        lobe = bezier((c - half, n * 0.68), (c - half * 1.02, n * 0.8), (c - half * 0.45, n * 0.78)) + \
            bezier((c - half * 0.45, n * 0.78), (c - half * 0.1, n * 0.76), (c, n * 0.66))
        outline = side + lobe
        draw.polygon(outline + [(n - x, y) for x, y in reversed(outline)], fill=255)
        _stem(draw, c, n * 0.6, n * 0.98, n * 0.12)
    else:
        return suit_mask(suit)
    return _cropped(mask)


def suit_aspect(suit):
    mask = suit_mask(suit)
    return mask.size[0] / mask.size[1]


def star_points(cx, cy, outer, inner, points=5, rotation=-90):
    pts = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = math.radians(rotation + i * 180 / points)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def rim(image, width, colour):
    """An outline of the picture's shape, width pixels wide, in one colour, under the picture."""
    alpha = image.getchannel("A").filter(ImageFilter.MaxFilter(2 * width + 1)).filter(ImageFilter.GaussianBlur(0.7))
    halo = Image.new("RGBA", image.size, colour)
    halo.putalpha(alpha)
    return Image.alpha_composite(halo, image)
