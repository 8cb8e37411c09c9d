"""Animated avatars: avatars/avatar_<n>.zip, each a short loop of a friendly animal face that looks
around and blinks. Eleven kinds of face, five colourings each, fill the eleven-column choice grid."""
from canvas import Canvas, mix, palette, save_frames_zip
from shapes import bezier

SIZE = 128
COUNT = 55
INK = (40, 34, 38, 255)
WHITE = (255, 255, 255, 255)
CHEEK = (255, 130, 140, 120)

# Colourings: (background, fur, fur accent)
COLOURINGS = [
    ((120, 190, 240, 255), (240, 170, 90, 255), (255, 235, 210, 255)),
    ((250, 200, 110, 255), (150, 110, 80, 255), (235, 210, 180, 255)),
    ((170, 220, 150, 255), (200, 200, 210, 255), (250, 250, 250, 255)),
    ((240, 150, 170, 255), (90, 90, 100, 255), (215, 215, 225, 255)),
    ((180, 160, 230, 255), (250, 235, 200, 255), (255, 250, 240, 255)),
]

# Frames of one loop: (eyes, gaze): eyes "open" or "shut", gaze a sideways shift of the pupils.
LOOP = [("open", 0), ("open", 0), ("open", -1), ("open", 0), ("open", 1), ("shut", 0)]


def eyes(c, y, spread, radius, state, gaze, ring=None, lid=INK):
    for side in (-1, 1):
        x = SIZE / 2 + side * spread
        if ring:
            c.circle(x, y, radius * 1.9, fill=ring)
        if state == "shut":
            c.line(bezier((x - radius, y), (x, y + radius * 0.9), (x + radius, y)), lid, radius * 0.45)
            continue
        c.circle(x, y, radius, fill=WHITE)
        c.circle(x + gaze * radius * 0.35, y + radius * 0.1, radius * 0.62, fill=INK)
        c.circle(x + gaze * radius * 0.35 + radius * 0.22, y - radius * 0.2, radius * 0.2, fill=WHITE)


def smile(c, y, width, colour=INK):
    c.line(bezier((SIZE / 2 - width, y), (SIZE / 2, y + width * 0.9), (SIZE / 2 + width, y)), colour, 3)


def cheeks(c, y, spread):
    blush = c.layer()
    for side in (-1, 1):
        blush.ellipse(SIZE / 2 + side * spread - 8, y - 5, SIZE / 2 + side * spread + 8, y + 5, fill=CHEEK)
    c.composite(blush)


def head(c, fur, rx=40, ry=36, cy=70):
    c.ellipse(SIZE / 2 - rx, cy - ry, SIZE / 2 + rx, cy + ry, fill=fur, outline=mix(fur, (0, 0, 0), 0.35), width=2)


def triangle_ears(c, fur, inner, spread=30, top=20, width=22):
    edge = mix(fur, (0, 0, 0), 0.35)
    for side in (-1, 1):
        x = SIZE / 2 + side * spread
        c.polygon([(x - width / 2 - side * 4, 52), (x + side * 6, top), (x + width / 2 + side * 4, 52)], fill=fur,
                  outline=edge, width=2)
        c.polygon([(x - width / 4 - side * 2, 48), (x + side * 5, top + 9), (x + width / 4 + side * 2, 48)],
                  fill=inner)


def round_ears(c, fur, inner, spread=32, cy=38, r=13):
    edge = mix(fur, (0, 0, 0), 0.35)
    for side in (-1, 1):
        x = SIZE / 2 + side * spread
        c.circle(x, cy, r, fill=fur, outline=edge, width=2)
        c.circle(x, cy, r * 0.55, fill=inner)


def cat(c, fur, accent, state, gaze):
    triangle_ears(c, fur, (255, 170, 180, 255))
    head(c, fur)
    c.ellipse(SIZE / 2 - 18, 74, SIZE / 2 + 18, 100, fill=accent)
    eyes(c, 64, 15, 7, state, gaze)
    c.polygon([(SIZE / 2 - 4, 78), (SIZE / 2 + 4, 78), (SIZE / 2, 83)], fill=(240, 110, 130, 255))
    for side in (-1, 1):
        for dy in (-3, 3):
            c.line([(SIZE / 2 + side * 14, 84 + dy * 0.5), (SIZE / 2 + side * 36, 82 + dy * 1.6)], INK, 1.4)
    smile(c, 86, 6)


def dog(c, fur, accent, state, gaze):
    head(c, fur, 38, 36)
    edge = mix(fur, (0, 0, 0), 0.35)
    for side in (-1, 1):
        x = SIZE / 2 + side * 38
        c.ellipse(x - 11, 38, x + 11, 82, fill=mix(fur, (0, 0, 0), 0.25), outline=edge, width=2)
    c.ellipse(SIZE / 2 - 20, 72, SIZE / 2 + 20, 102, fill=accent)
    eyes(c, 62, 15, 7, state, gaze)
    c.ellipse(SIZE / 2 - 7, 74, SIZE / 2 + 7, 83, fill=INK)
    smile(c, 88, 8)
    c.ellipse(SIZE / 2 - 5, 92, SIZE / 2 + 5, 102, fill=(240, 110, 130, 255))


def bear(c, fur, accent, state, gaze):
    round_ears(c, fur, accent)
    head(c, fur)
    c.ellipse(SIZE / 2 - 17, 74, SIZE / 2 + 17, 98, fill=accent)
    eyes(c, 62, 15, 6.5, state, gaze)
    c.ellipse(SIZE / 2 - 6, 76, SIZE / 2 + 6, 84, fill=INK)
    smile(c, 88, 6)


def panda(c, fur, accent, state, gaze):
    patch = mix(fur, (0, 0, 0), 0.75)
    round_ears(c, patch, patch)
    head(c, WHITE)
    for side in (-1, 1):
        c.ellipse(SIZE / 2 + side * 16 - 11, 52, SIZE / 2 + side * 16 + 11, 74, fill=patch)
    eyes(c, 63, 16, 5.5, state, gaze, lid=WHITE)
    c.ellipse(SIZE / 2 - 6, 77, SIZE / 2 + 6, 85, fill=INK)
    smile(c, 89, 6)
    cheeks(c, 84, 26)


def fox(c, fur, accent, state, gaze):
    triangle_ears(c, fur, INK, spread=31, top=14, width=26)
    c.polygon([(SIZE / 2 - 42, 60), (SIZE / 2, 40), (SIZE / 2 + 42, 60), (SIZE / 2, 106)], fill=fur,
              outline=mix(fur, (0, 0, 0), 0.35), width=2)
    c.polygon([(SIZE / 2 - 36, 70), (SIZE / 2 - 8, 76), (SIZE / 2, 104), (SIZE / 2 + 8, 76), (SIZE / 2 + 36, 70),
               (SIZE / 2, 106)], fill=accent)
    eyes(c, 66, 15, 6.5, state, gaze)
    c.circle(SIZE / 2, 100, 5, fill=INK)


def rabbit(c, fur, accent, state, gaze):
    edge = mix(fur, (0, 0, 0), 0.35)
    for side in (-1, 1):
        x = SIZE / 2 + side * 15
        c.ellipse(x - 10, 4, x + 10, 56, fill=fur, outline=edge, width=2)
        c.ellipse(x - 5, 12, x + 5, 50, fill=(255, 180, 190, 255))
    head(c, fur, 38, 34, 74)
    eyes(c, 68, 15, 6.5, state, gaze)
    c.polygon([(SIZE / 2 - 4, 80), (SIZE / 2 + 4, 80), (SIZE / 2, 85)], fill=(240, 110, 130, 255))
    c.line([(SIZE / 2, 85), (SIZE / 2, 90)], INK, 2)
    c.rounded(SIZE / 2 - 5, 90, SIZE / 2 + 5, 98, 1.5, fill=WHITE, outline=INK, width=1.2)
    cheeks(c, 86, 24)


def mouse(c, fur, accent, state, gaze):
    edge = mix(fur, (0, 0, 0), 0.35)
    for side in (-1, 1):
        x = SIZE / 2 + side * 34
        c.circle(x, 40, 20, fill=fur, outline=edge, width=2)
        c.circle(x, 40, 12, fill=(255, 185, 195, 255))
    head(c, fur, 36, 34, 72)
    eyes(c, 66, 14, 6, state, gaze)
    c.circle(SIZE / 2, 82, 5, fill=(240, 110, 130, 255))
    for side in (-1, 1):
        c.line([(SIZE / 2 + side * 10, 84), (SIZE / 2 + side * 32, 80)], INK, 1.3)
    smile(c, 88, 5)


def owl(c, fur, accent, state, gaze):
    edge = mix(fur, (0, 0, 0), 0.35)
    c.polygon([(SIZE / 2 - 40, 30), (SIZE / 2 - 20, 44), (SIZE / 2 + 20, 44), (SIZE / 2 + 40, 30),
               (SIZE / 2 + 42, 90), (SIZE / 2, 110), (SIZE / 2 - 42, 90)], fill=fur, outline=edge, width=2)
    eyes(c, 64, 17, 8, state, gaze, ring=accent)
    c.polygon([(SIZE / 2 - 6, 76), (SIZE / 2 + 6, 76), (SIZE / 2, 88)], fill=(245, 170, 40, 255))
    for k in range(3):
        c.line(bezier((SIZE / 2 - 14 + k * 10, 96), (SIZE / 2 - 9 + k * 10, 100), (SIZE / 2 - 4 + k * 10, 96)),
               edge, 1.6)


def frog(c, fur, accent, state, gaze):
    green = mix((90, 180, 80, 255), fur, 0.25)
    edge = mix(green, (0, 0, 0), 0.35)
    for side in (-1, 1):
        c.circle(SIZE / 2 + side * 20, 46, 16, fill=green, outline=edge, width=2)
    c.ellipse(SIZE / 2 - 44, 46, SIZE / 2 + 44, 104, fill=green, outline=edge, width=2)
    eyes(c, 46, 20, 8, state, gaze)
    c.line(bezier((SIZE / 2 - 26, 80), (SIZE / 2, 98), (SIZE / 2 + 26, 80)), INK, 3)
    cheeks(c, 78, 30)


def penguin(c, fur, accent, state, gaze):
    body = mix((40, 44, 60, 255), fur, 0.2)
    c.ellipse(SIZE / 2 - 40, 28, SIZE / 2 + 40, 108, fill=body)
    for side in (-1, 1):
        c.circle(SIZE / 2 + side * 14, 64, 17, fill=WHITE)
    c.ellipse(SIZE / 2 - 28, 60, SIZE / 2 + 28, 102, fill=WHITE)
    eyes(c, 64, 13, 6, state, gaze)
    c.polygon([(SIZE / 2 - 8, 76), (SIZE / 2 + 8, 76), (SIZE / 2, 86)], fill=(245, 160, 40, 255))
    cheeks(c, 84, 20)


def robot(c, fur, accent, state, gaze):
    metal = mix((180, 190, 205, 255), fur, 0.3)
    edge = mix(metal, (0, 0, 0), 0.4)
    c.line([(SIZE / 2, 30), (SIZE / 2, 16)], edge, 3)
    c.circle(SIZE / 2, 14, 6, fill=(240, 80, 80, 255) if state == "shut" else (250, 210, 60, 255))
    for side in (-1, 1):
        c.rounded(SIZE / 2 + side * 44 - 6, 54, SIZE / 2 + side * 44 + 6, 80, 3, fill=edge)
    c.rounded(SIZE / 2 - 40, 30, SIZE / 2 + 40, 104, 16, fill=metal, outline=edge, width=2.5)
    c.rounded(SIZE / 2 - 30, 44, SIZE / 2 + 30, 76, 10, fill=(40, 50, 70, 255))
    for side in (-1, 1):
        x = SIZE / 2 + side * 14 + gaze * 3
        if state == "shut":
            c.line([(x - 6, 60), (x + 6, 60)], (110, 230, 255, 255), 3)
        else:
            c.circle(x, 60, 6, fill=(110, 230, 255, 255))
    for k in range(4):
        c.rounded(SIZE / 2 - 18 + k * 9.5, 84, SIZE / 2 - 12 + k * 9.5, 94, 1.5, fill=WHITE, outline=edge, width=1)


KINDS = [cat, dog, bear, panda, fox, rabbit, mouse, owl, frog, penguin, robot]


def frame(kind, colouring, state, gaze, number):
    background, fur, accent = colouring
    c = Canvas(SIZE, SIZE)
    c.circle(SIZE / 2, SIZE / 2, SIZE / 2 - 2, fill=background)
    # A faint pattern behind the face tells apart avatars of the same colouring.
    rings = c.layer()
    for k in range(1 + number % 3):
        rings.circle(SIZE / 2, SIZE / 2, SIZE / 2 - 10 - k * 12, outline=(255, 255, 255, 60), width=3)
    c.composite(rings)
    kind(c, fur, accent, state, gaze)
    return palette(c.result())


def avatar_frames(number):
    """Frames of avatar_<number>.zip, number counted from 1."""
    index = number - 1
    row, column = divmod(index, len(KINDS))
    # Each row of the grid starts one kind later, so neighbours in a column differ too.
    kind = (column + row) % len(KINDS)
    colouring = COLOURINGS[(row + kind) % len(COLOURINGS)]
    kind = KINDS[kind]
    return [frame(kind, colouring, state, gaze, number) for state, gaze in LOOP]


def generate():
    return [save_frames_zip(avatar_frames(n), f"avatars/avatar_{n}.zip") for n in range(1, COUNT + 1)]

