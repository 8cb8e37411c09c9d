"""Interface images: the application icon and splash logo, the blank image, the password eyes, the sign-in
marks, the level star, the level-up and title-up animations and one title belt per title."""
import math

from PIL import Image

from canvas import Canvas, mix, palette, save_frames_zip, save_png
from cards import HEIGHT as CARD_HEIGHT
from cards import WIDTH as CARD_WIDTH
from cards import number_card
from shapes import bezier, rim, star_points

GOLD = (240, 190, 50, 255)
GOLD_LIGHT = (255, 232, 140, 255)
GOLD_DARK = (160, 110, 10, 255)
FELT = (22, 96, 64, 255)
FELT_LIGHT = (44, 140, 96, 255)
EYE_GREY = (118, 122, 132, 255)
TITLE_COUNT = 13


def rotated(picture, degrees, pivot, size):
    """The picture turned about pivot (in its own pixels) and placed so that pivot lands at the canvas centre."""
    canvas = Image.new("RGBA", size, (0, 0, 0, 0))
    x = size[0] // 2 - pivot[0]
    y = size[1] // 2 - pivot[1]
    canvas.alpha_composite(picture, (x, y))
    return canvas.rotate(degrees, Image.BICUBIC, center=(size[0] // 2, size[1] // 2))


def card_fan(size, spread, lift=0.0):
    """Three cards fanned about a point below their centres; spread is the angle between neighbours."""
    scale = size * 0.42 / CARD_HEIGHT
    layer = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    for index, suit in [(-1, "♣"), (0, "♥"), (1, "♠")]:
        face = number_card("A", suit).result()
        small = face.resize((round(CARD_WIDTH * scale), round(CARD_HEIGHT * scale)), Image.LANCZOS)
        pivot = (small.size[0] // 2, round(small.size[1] * 0.92))
        turned = rotated(small, -index * spread, pivot, (size, size))
        layer.alpha_composite(turned, (0, round(size * (0.2 - lift))))
    return layer


def app_icon(size=256, spread=16.0, glint=None):
    icon = Canvas(size, size)
    u = size / 256
    icon.rounded(4 * u, 4 * u, size - 4 * u, size - 4 * u, 48 * u, fill=FELT)
    icon.circle(size / 2, size * 0.46, 84 * u, fill=FELT_LIGHT)
    if glint is not None:
        # A sweep of light across the felt, glint from 0 to 1.
        x = -40 * u + glint * (size + 120 * u)
        light = icon.layer()
        light.polygon([(x - 10 * u, 0), (x + 30 * u, 0), (x - 40 * u, size), (x - 80 * u, size)],
                      fill=(255, 255, 255, 48))
        felt = icon.layer()
        felt.rounded(4 * u, 4 * u, size - 4 * u, size - 4 * u, 48 * u, fill=FELT)
        icon.composite(light, mask=felt)
    icon.rounded(14 * u, 14 * u, size - 14 * u, size - 14 * u, 40 * u, outline=GOLD, width=5 * u)
    icon.overlay(rim(card_fan(size, spread), max(1, round(2 * u)), (10, 50, 30, 160)))
    return icon.result()


def splash_frames(count=16):
    """The icon with its fan breathing open and shut, and a glint passing once per loop."""
    frames = []
    for i in range(count):
        t = i / count
        spread = 16 + 7 * math.sin(2 * math.pi * t)
        frames.append(palette(app_icon(256, spread, glint=t)))
    return frames


def eye(open_):
    icon = Canvas(64, 64)
    top = bezier((6, 32), (32, 6), (58, 32))
    bottom = bezier((58, 32), (32, 58), (6, 32))
    if open_:
        icon.polygon(top + bottom, fill=(255, 255, 255, 0), outline=EYE_GREY, width=4.5)
        icon.circle(32, 32, 10, fill=EYE_GREY)
        icon.circle(35, 29, 3, fill=(255, 255, 255, 255))
    else:
        icon.line(bottom, EYE_GREY, 4.5)
        for x0, y0, x1, y1 in [(14, 40, 9, 48), (24, 44, 21, 53), (40, 44, 43, 53), (50, 40, 55, 48)]:
            icon.line([(x0, y0), (x1, y1)], EYE_GREY, 4)
    return icon.result()


def lettered_mark(letter, disc, ink, size=96):
    """A plain disc with one letter: the sign-in buttons' marks (no outside artwork)."""
    mark = Canvas(size, size)
    mark.circle(size / 2, size / 2, size / 2 - 3, fill=disc, outline=mix(disc, (0, 0, 0), 0.35), width=2)
    mark.text(size / 2, size / 2 + 1, letter, size * 0.62, ink)
    return mark.result()


def gold_star(canvas, cx, cy, outer, glow_alpha=0):
    if glow_alpha:
        halo = canvas.layer()
        halo.circle(cx, cy, outer * 1.15, fill=(255, 240, 150, glow_alpha))
        canvas.composite(halo)
    canvas.polygon(star_points(cx, cy, outer, outer * 0.45), fill=GOLD, outline=GOLD_DARK, width=outer * 0.06)
    # Lighter facets on the upper-left half of each point.
    pts = star_points(cx, cy, outer * 0.92, outer * 0.4)
    for i in range(0, 10, 2):
        canvas.polygon([(cx, cy), pts[i], pts[i - 1]], fill=GOLD_LIGHT)


def level_star(size=128):
    star = Canvas(size, size)
    gold_star(star, size / 2, size * 0.53, size * 0.46)
    return star.result()


def sparkle(canvas, cx, cy, r, alpha):
    colour = (255, 250, 210, alpha)
    canvas.polygon([(cx, cy - r), (cx + r * 0.22, cy - r * 0.22), (cx + r, cy), (cx + r * 0.22, cy + r * 0.22),
                    (cx, cy + r), (cx - r * 0.22, cy + r * 0.22), (cx - r, cy), (cx - r * 0.22, cy - r * 0.22)],
                   fill=colour)


def burst(canvas, cx, cy, t, inner, outer, rays=12):
    """Rays turning slowly about the centre, t from 0 to 1 over a loop."""
    layer = canvas.layer()
    for k in range(rays):
        a = 2 * math.pi * (k / rays + t / rays)
        b = a + math.pi / rays * 0.5
        layer.polygon([(cx + inner * math.cos(a), cy + inner * math.sin(a)),
                       (cx + outer * math.cos(a), cy + outer * math.sin(a)),
                       (cx + outer * math.cos(b), cy + outer * math.sin(b)),
                       (cx + inner * math.cos(b), cy + inner * math.sin(b))], fill=(255, 220, 90, 110))
    canvas.composite(layer)


def sparkles(canvas, size, t, count=6, seed=3):
    layer = canvas.layer()
    for k in range(count):
        phase = (t + k / count) % 1
        angle = 2 * math.pi * ((k * 0.37 + seed * 0.11) % 1)
        distance = size * (0.26 + 0.08 * ((k * 7) % 3))
        alpha = round(255 * math.sin(math.pi * phase))
        sparkle(layer, size / 2 + distance * math.cos(angle), size / 2 + distance * math.sin(angle),
                size * 0.05 * (0.6 + phase), alpha)
    canvas.composite(layer)


def level_up_frames(size=256, count=12):
    """A star rising on an arrow, with turning rays and twinkles."""
    frames = []
    for i in range(count):
        t = i / count
        frame = Canvas(size, size)
        burst(frame, size / 2, size / 2, t, size * 0.2, size * 0.48)
        bob = size * 0.03 * math.sin(2 * math.pi * t)
        arrow_top = size * 0.28 - bob
        frame.polygon([(size * 0.5, arrow_top), (size * 0.74, arrow_top + size * 0.22),
                       (size * 0.6, arrow_top + size * 0.22), (size * 0.6, size * 0.86),
                       (size * 0.4, size * 0.86), (size * 0.4, arrow_top + size * 0.22),
                       (size * 0.26, arrow_top + size * 0.22)],
                      fill=(70, 190, 110, 255), outline=(20, 100, 50, 255), width=size * 0.015)
        gold_star(frame, size / 2, size * 0.3 - bob * 2, size * 0.2, glow_alpha=round(60 + 50 * math.sin(
            2 * math.pi * t)))
        sparkles(frame, size, t)
        frames.append(palette(frame.result()))
    return frames


def belt(canvas, x0, y0, x1, y1, colour, stripes=0, bar_colour=None, stripe_colour=(255, 255, 255, 255)):
    """A tied belt: a band across, a knot in the middle, two tails, and a rank bar with stripes on the band."""
    w, h = x1 - x0, y1 - y0
    edge = mix(colour, (0, 0, 0), 0.45)
    band_top, band_bottom = y0 + h * 0.16, y0 + h * 0.46
    canvas.rounded(x0, band_top, x1, band_bottom, h * 0.05, fill=colour, outline=edge, width=h * 0.025)
    if bar_colour is not None:
        bx0, bx1 = x1 - w * 0.3, x1 - w * 0.05
        canvas.polygon([(bx0, band_top + h * 0.02), (bx1, band_top + h * 0.02), (bx1, band_bottom - h * 0.02),
                        (bx0, band_bottom - h * 0.02)], fill=bar_colour)
        for k in range(stripes):
            sx = bx1 - w * 0.03 - k * w * 0.037
            canvas.polygon([(sx - w * 0.016, band_top + h * 0.02), (sx, band_top + h * 0.02),
                            (sx, band_bottom - h * 0.02), (sx - w * 0.016, band_bottom - h * 0.02)],
                           fill=stripe_colour)
    cx = (x0 + x1) / 2
    for side in (-1, 1):
        tail = [(cx + side * w * 0.02, band_bottom - h * 0.06), (cx + side * w * 0.09, band_bottom - h * 0.06),
                (cx + side * w * 0.2, y1 - h * 0.04), (cx + side * w * 0.11, y1)]
        canvas.polygon(tail, fill=colour, outline=edge, width=h * 0.025)
    canvas.rounded(cx - w * 0.075, y0 + h * 0.06, cx + w * 0.075, y0 + h * 0.56, h * 0.08,
                   fill=mix(colour, (255, 255, 255), 0.12), outline=edge, width=h * 0.025)
    canvas.line([(cx - w * 0.045, y0 + h * 0.18), (cx + w * 0.045, y0 + h * 0.44)], edge, h * 0.025)


# One belt per title, lowest first: coloured belts, then black belts whose red bar carries one to six
# stripes, then a gold belt.
RED_BAR = (200, 30, 40, 255)
BELTS = [
    ((245, 245, 240, 255), 0, None), ((250, 210, 40, 255), 0, None), ((245, 140, 30, 255), 0, None),
    ((60, 170, 70, 255), 0, None), ((40, 110, 210, 255), 0, None), ((130, 60, 180, 255), 0, None),
    *[((30, 30, 34, 255), n, RED_BAR) for n in range(1, 7)],
    ((235, 185, 45, 255), 0, RED_BAR),
]


def title_belt(level, width=256, height=128):
    colour, stripes, bar = BELTS[level - 1]
    picture = Canvas(width, height)
    belt(picture, 8, 8, width - 8, height - 6, colour, stripes, bar)
    return rim(picture.result(), 2, (255, 255, 255, 200))


def leaf(canvas, x, y, length, angle):
    """A pointed leaf centred on (x, y), its axis at angle (radians, screen coordinates)."""
    ux, uy = math.cos(angle) * length / 2, math.sin(angle) * length / 2
    vx, vy = -uy * 0.45, ux * 0.45
    tip, base = (x + ux, y + uy), (x - ux, y - uy)
    outline = bezier(base, (x + vx * 2, y + vy * 2), tip) + bezier(tip, (x - vx * 2, y - vy * 2), base)
    canvas.polygon(outline, fill=(96, 176, 84, 255), outline=(40, 100, 40, 255), width=length * 0.06)


def laurel(canvas, cx, cy, radius, leaf_length):
    """Two branches of leaves rising up the sides of a circle."""
    for side in (-1, 1):
        for k in range(7):
            a = math.radians(165 - k * 19)  # from the bottom up the side
            x = cx + side * radius * math.sin(a)
            y = cy - radius * math.cos(a)
            tangent = math.atan2(radius * math.sin(a), side * radius * math.cos(a))
            leaf(canvas, x, y, leaf_length * (1 - k * 0.06), tangent - side * 0.5)


def title_up_frames(size=256, count=12):
    """The top belt held up in a laurel of light, with turning rays and twinkles."""
    frames = []
    for i in range(count):
        t = i / count
        frame = Canvas(size, size)
        burst(frame, size / 2, size / 2, t, size * 0.18, size * 0.5, rays=16)
        halo = frame.layer()
        halo.circle(size / 2, size / 2, size * 0.3, fill=(255, 240, 170, round(110 + 40 * math.sin(2 * math.pi * t))))
        frame.composite(halo)
        laurel(frame, size / 2, size * 0.5, size * 0.38, size * 0.15)
        lift = size * 0.025 * math.sin(2 * math.pi * t)
        belt(frame, size * 0.12, size * 0.36 - lift, size * 0.88, size * 0.66 - lift, (30, 30, 34, 255), 3, RED_BAR)
        sparkles(frame, size, t, count=7, seed=5)
        frames.append(palette(frame.result()))
    return frames


def generate():
    written = [
        save_png(app_icon(), "images/icon_l.png"),
        save_frames_zip(splash_frames(), "images/icon_l.zip"),
        save_png(Image.new("RGBA", (16, 16), (0, 0, 0, 0)), "images/empty.png"),
        save_png(eye(True), "images/eye_open.png"),
        save_png(eye(False), "images/eye_closed.png"),
        save_png(lettered_mark("G", (255, 255, 255, 255), (70, 80, 95, 255)), "images/logo_google.png"),
        save_png(lettered_mark("A", (30, 30, 34, 255), (255, 255, 255, 255)), "images/logo_apple.png"),
        save_png(level_star(), "images/level_star.png"),
        save_frames_zip(level_up_frames(), "images/level_up.zip"),
        save_frames_zip(title_up_frames(), "images/title_up.zip"),
    ]
    for level in range(1, TITLE_COUNT + 1):
        written.append(save_png(title_belt(level), f"images/title_belt_{level}.png"))
    return written
