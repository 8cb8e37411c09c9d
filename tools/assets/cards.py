"""Card faces, jokers, the card back and the suit icons.

Faces are cards/<rank><suit digit>.png (♠1 ♥2 ♣3 ♦4), jokers cards/BJ.png and cards/RJ.png; the back is
images/cardback.png. The hand overlaps cards to a strip of about 11 pixels at 800x600, where a face of
200 pixels is drawn 65 wide and 75 high: the corner index fills the first 34 pixels of the face, in a
heavy rank over a tall suit mark of its own shape (shapes.index_mask).
"""
from PIL import Image

from canvas import Canvas, mix, save_png
from shapes import BLACK, RED, SUIT_COLOUR, SUITS, bezier, index_mask, rim, star_points, suit_aspect, suit_mask

WIDTH, HEIGHT = 200, 280
RADIUS = 14
RANKS = ["2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"]
SUIT_DIGIT = {"♠": 1, "♥": 2, "♣": 3, "♦": 4}
PAPER = (253, 251, 245, 255)
EDGE = (150, 150, 150, 255)
GOLD = (222, 170, 40, 255)
GOLD_DARK = (150, 105, 15, 255)
COURT_PANEL = {"♠": (234, 238, 246, 255), "♥": (252, 236, 228, 255),
               "♣": (232, 242, 234, 255), "♦": (253, 241, 222, 255)}

# Pip centres in the pip area, (column, row): columns 0 left, 1 centre, 2 right; rows 0 top to 1 bottom.
PIP_LAYOUTS = {
    2: [(1, 0), (1, 1)],
    3: [(1, 0), (1, 0.5), (1, 1)],
    4: [(0, 0), (2, 0), (0, 1), (2, 1)],
    5: [(0, 0), (2, 0), (1, 0.5), (0, 1), (2, 1)],
    6: [(0, 0), (2, 0), (0, 0.5), (2, 0.5), (0, 1), (2, 1)],
    7: [(0, 0), (2, 0), (1, 0.25), (0, 0.5), (2, 0.5), (0, 1), (2, 1)],
    8: [(0, 0), (2, 0), (1, 0.25), (0, 0.5), (2, 0.5), (1, 0.75), (0, 1), (2, 1)],
    9: [(0, 0), (2, 0), (0, 1 / 3), (2, 1 / 3), (1, 0.5), (0, 2 / 3), (2, 2 / 3), (0, 1), (2, 1)],
    10: [(0, 0), (2, 0), (1, 1 / 6), (0, 1 / 3), (2, 1 / 3), (0, 2 / 3), (2, 2 / 3), (1, 5 / 6), (0, 1), (2, 1)],
}
PIP_COLUMNS = [66, 100, 134]
PIP_TOP, PIP_BOTTOM = 44, 236
PIP_WIDTH = 34
# The corner index: centre line, rank box (width, height, top, added stroke) and suit mark box. The mark
# is taller than the pips' shapes: the table squeezes faces to 75 of their 280 pixels in height.
INDEX_CENTRE = 18.5
INDEX_RANK = (29, 44, 8, 3)
INDEX_MARK = (31, 37, 56)


def blank_card(fill=PAPER):
    card = Canvas(WIDTH, HEIGHT)
    card.rounded(0.5, 0.5, WIDTH - 0.5, HEIGHT - 0.5, RADIUS, fill=fill)
    card.rounded(0.5, 0.5, WIDTH - 0.5, HEIGHT - 0.5, RADIUS, outline=EDGE, width=1.5)
    return card


def text_block(text, colour, box_width, box_height, bold=True, stroke=0):
    """Text drawn to fill a box of the given size, squeezed sideways when it is too wide; stroke (in
    pixels of the 120-pixel probe) makes it heavier than the bold font."""
    probe = Canvas(400, 200)
    probe.text(200, 100, text, 120, colour, bold=bold, stroke=stroke, stroke_fill=colour)
    ink = probe.image.crop(probe.image.getbbox())
    scale = box_height * 4 / ink.size[1]
    width = min(box_width * 4, ink.size[0] * scale)
    return ink.resize((round(width), box_height * 4), Image.LANCZOS)


def paste_centered(card, ink, cx, top, rotate=False):
    """Pastes a supersampled piece so that its top edge is at `top` and its centre at cx (final pixels)."""
    if rotate:
        ink = ink.transpose(Image.Transpose.ROTATE_180)
    x = round(cx * 4 - ink.size[0] / 2)
    card.image.alpha_composite(ink, (x, round(top * 4)))


def suit_pip(card, suit, cx, cy, width, rotate=False):
    height = width / suit_aspect(suit)
    card.paste_mask(suit_mask(suit), cx - width / 2, cy - height / 2, width, height, SUIT_COLOUR[suit], rotate)


def corner_indices(card, rank, suit):
    """Rank and suit in the top-left corner, and the same turned round in the bottom-right."""
    colour = SUIT_COLOUR[suit]
    corner = Canvas(WIDTH, HEIGHT)
    rank_width, rank_height, rank_top, stroke = INDEX_RANK
    # "10" is squeezed to half its width: the added weight is shared, so the 0 stays open.
    ink = text_block(rank, colour, rank_width, rank_height, stroke=stroke // len(rank))
    paste_centered(corner, ink, INDEX_CENTRE, rank_top)
    mark_width, mark_height, mark_top = INDEX_MARK
    corner.paste_mask(index_mask(suit), INDEX_CENTRE - mark_width / 2, mark_top, mark_width, mark_height, colour)
    card.image.alpha_composite(corner.image)
    card.image.alpha_composite(corner.image.transpose(Image.Transpose.ROTATE_180))


def number_card(rank, suit):
    card = blank_card()
    corner_indices(card, rank, suit)
    if rank == "A":
        suit_pip(card, suit, WIDTH / 2, HEIGHT / 2, 104)
        return card
    for column, row in PIP_LAYOUTS[int(rank)]:
        cy = PIP_TOP + row * (PIP_BOTTOM - PIP_TOP)
        suit_pip(card, suit, PIP_COLUMNS[column], cy, PIP_WIDTH, rotate=row > 0.5)
    return card


def court_emblem(canvas, rank, suit, cx, top):
    """The head-wear of a court card, about 64 wide and 40 high, with the suit as its jewel."""
    colour = SUIT_COLOUR[suit]
    x0, x1, y0, y1 = cx - 34, cx + 34, top, top + 40
    if rank == "K":
        pts = [(x0, y1), (x0 - 2, y0 + 6), (cx - 20, y0 + 22), (cx, y0 - 2), (cx + 20, y0 + 22),
               (x1 + 2, y0 + 6), (x1, y1)]
        canvas.polygon(pts, fill=GOLD, outline=GOLD_DARK, width=2)
        for px, py in [(x0 - 2, y0 + 6), (cx, y0 - 2), (x1 + 2, y0 + 6)]:
            canvas.circle(px, py, 4.5, fill=GOLD, outline=GOLD_DARK, width=1.5)
        canvas.rounded(x0 - 2, y1 - 10, x1 + 2, y1 + 2, 3, fill=GOLD, outline=GOLD_DARK, width=2)
    elif rank == "Q":
        pts = [(x0 + 2, y1), (x0 + 4, y0 + 16), (cx - 14, y0 + 24), (cx, y0 + 2), (cx + 14, y0 + 24),
               (x1 - 4, y0 + 16), (x1 - 2, y1)]
        canvas.polygon(pts, fill=GOLD, outline=GOLD_DARK, width=2)
        for px, py in [(x0 + 4, y0 + 16), (x1 - 4, y0 + 16)]:
            canvas.circle(px, py, 3.5, fill=(255, 255, 255, 255), outline=GOLD_DARK, width=1.5)
        canvas.rounded(x0 + 1, y1 - 9, x1 - 1, y1 + 2, 4, fill=GOLD, outline=GOLD_DARK, width=2)
    else:
        # A beret with a plume.
        feather = bezier((cx + 6, y1 - 8), (cx + 14, y0 - 14), (cx + 44, y0 - 10)) + \
            bezier((cx + 44, y0 - 10), (cx + 30, y0 + 4), (cx + 6, y1 - 8))
        canvas.polygon(feather, fill=(255, 255, 255, 255), outline=GOLD_DARK, width=1.5)
        canvas.line(bezier((cx + 8, y1 - 9), (cx + 20, y0 - 4), (cx + 40, y0 - 8)), GOLD_DARK, 1)
        canvas.ellipse(x0 - 2, y0 + 10, x1 - 6, y1 + 2, fill=colour, outline=GOLD_DARK, width=2)
        canvas.circle(cx - 6, y0 + 10, 4, fill=colour, outline=GOLD_DARK, width=1.5)
        canvas.rounded(x0 + 4, y1 - 9, x1 - 4, y1 + 2, 3, fill=GOLD, outline=GOLD_DARK, width=2)
    suit_pip(canvas, suit, cx, y1 - 3, 11)


def court_card(rank, suit):
    card = blank_card()
    colour = SUIT_COLOUR[suit]
    card.rounded(46, 24, WIDTH - 46, HEIGHT - 24, 8, fill=COURT_PANEL[suit], outline=colour, width=2.5)
    half = Canvas(WIDTH, HEIGHT)
    court_emblem(half, rank, suit, WIDTH / 2, 40)
    paste_centered(half, text_block(rank, colour, 60, 50), WIDTH / 2, 88)
    card.image.alpha_composite(half.image)
    card.image.alpha_composite(half.image.transpose(Image.Transpose.ROTATE_180))
    card.line([(52, HEIGHT / 2), (WIDTH - 52, HEIGHT / 2)], colour, 1.5)
    corner_indices(card, rank, suit)
    return card


def jester_cap(canvas, cx, cy, size, body, bells, outline):
    """A jester's cap, about size wide, centred on (cx, cy): a tall middle point and two side points that
    flop outwards and down, each ending in a bell."""
    s = size / 100
    line = max(1.5, 2.5 * s)
    band_y = cy + 20 * s
    for side in (-1, 1):
        tip = (cx + side * 46 * s, cy + 2 * s)
        lobe = bezier((cx - side * 8 * s, band_y), (cx + side * 2 * s, cy - 50 * s), tip) + \
            bezier(tip, (cx + side * 26 * s, cy - 10 * s), (cx + side * 34 * s, band_y))
        canvas.polygon(lobe, fill=body, outline=outline, width=line)
    middle_tip = (cx + 6 * s, cy - 46 * s)
    middle = bezier((cx - 20 * s, band_y), (cx - 14 * s, cy - 30 * s), middle_tip) + \
        bezier(middle_tip, (cx + 6 * s, cy - 20 * s), (cx + 20 * s, band_y))
    canvas.polygon(middle, fill=mix(body, (255, 255, 255), 0.18), outline=outline, width=line)
    canvas.rounded(cx - 38 * s, band_y - 4 * s, cx + 38 * s, band_y + 12 * s, 6 * s, fill=bells,
                   outline=outline, width=line)
    for bx, by in [(cx - 46 * s, cy + 2 * s), middle_tip, (cx + 46 * s, cy + 2 * s)]:
        canvas.circle(bx, by + 6 * s, 8 * s, fill=bells, outline=outline, width=max(1.5, 2 * s))


JOKER_STYLE = {
    # rank: (letters, cap, bells, star, outline)
    "BJ": (BLACK, (60, 60, 70, 255), (200, 200, 205, 255), (120, 120, 130, 255), BLACK),
    "RJ": (RED, RED, GOLD, GOLD, (110, 10, 20, 255)),
}


def joker_card(rank):
    letters, cap, bells, star, outline = JOKER_STYLE[rank]
    card = blank_card()
    corner = Canvas(WIDTH, HEIGHT)
    for i, letter in enumerate("JOKER"):
        paste_centered(corner, text_block(letter, letters, 30, 27), 22, 10 + i * 31)
    card.image.alpha_composite(corner.image)
    card.image.alpha_composite(corner.image.transpose(Image.Transpose.ROTATE_180))
    card.polygon(star_points(WIDTH / 2, HEIGHT / 2 + 4, 54, 23), fill=star, outline=outline, width=2)
    jester_cap(card, WIDTH / 2, HEIGHT / 2 - 24, 80, cap, bells, outline)
    return card


def card_back():
    navy, light = (30, 63, 115, 255), (70, 110, 170, 255)
    card = blank_card(fill=(255, 255, 255, 255))
    card.rounded(9, 9, WIDTH - 9, HEIGHT - 9, RADIUS - 5, fill=navy)
    step = 20
    for k in range(-HEIGHT, WIDTH + HEIGHT, step):
        card.line([(k, 9), (k + HEIGHT, 9 + HEIGHT)], light, 2, joint=None)
        card.line([(k, 9), (k - HEIGHT, 9 + HEIGHT)], light, 2, joint=None)
    # Clear the lattice that ran over the white frame, then draw the frame again.
    frame = blank_card(fill=(255, 255, 255, 255))
    window = Canvas(WIDTH, HEIGHT)
    window.rounded(9, 9, WIDTH - 9, HEIGHT - 9, RADIUS - 5, fill=(255, 255, 255, 255))
    inner = Image.new("RGBA", card.image.size, (0, 0, 0, 0))
    inner.paste(card.image, (0, 0), window.image.getchannel("A"))
    frame.image.alpha_composite(inner)
    frame.rounded(15, 15, WIDTH - 15, HEIGHT - 15, RADIUS - 8, outline=(235, 200, 110, 255), width=2)
    frame.circle(WIDTH / 2, HEIGHT / 2, 44, fill=navy, outline=(235, 200, 110, 255), width=3)
    for suit, (dx, dy) in zip(SUITS, [(0, -19), (19, 0), (0, 19), (-19, 0)]):
        width = 22
        height = width / suit_aspect(suit)
        frame.paste_mask(suit_mask(suit), WIDTH / 2 + dx - width / 2, HEIGHT / 2 + dy - height / 2, width, height,
                         (250, 246, 235, 255))
    return frame


def suit_icon(suit, size=128):
    icon = Canvas(size, size)
    height = size * 0.8
    width = height * suit_aspect(suit)
    if width > size * 0.8:
        width, height = size * 0.8, size * 0.8 / suit_aspect(suit)
    icon.paste_mask(suit_mask(suit), (size - width) / 2, (size - height) / 2, width, height, SUIT_COLOUR[suit])
    return icon


def joker_icon(rank, size=128):
    _, cap, bells, _, outline = JOKER_STYLE[rank]
    icon = Canvas(size, size)
    jester_cap(icon, size / 2, size / 2 + size * 0.1, size * 0.9, cap, bells, outline)
    return icon


def with_halo(picture):
    """Icons sit on coloured buttons of both themes: a white rim keeps them readable on dark ones."""
    return rim(picture, 3, (255, 255, 255, 255))


def generate():
    written = []
    for suit in SUITS:
        for rank in RANKS:
            face = court_card(rank, suit) if rank in "JQK" else number_card(rank, suit)
            written.append(save_png(face.result(), f"cards/{rank}{SUIT_DIGIT[suit]}.png"))
    for rank in JOKER_STYLE:
        written.append(save_png(joker_card(rank).result(), f"cards/{rank}.png"))
        written.append(save_png(with_halo(joker_icon(rank).result()), f"cards/{rank}2.png"))
    for suit, name in zip(SUITS, ["spade", "heart", "club", "diamond"]):
        written.append(save_png(with_halo(suit_icon(suit).result()), f"cards/{name}.png"))
    written.append(save_png(Image.new("RGBA", (16, 16), (0, 0, 0, 0)), "cards/empty.png"))
    written.append(save_png(card_back().result(), "images/cardback.png"))
    return written
