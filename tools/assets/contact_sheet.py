"""Contact sheets of the image assets as they lie in the package, for a look by eye.

    .venv/bin/python tools/assets/contact_sheet.py [output folder]   (default: build/contact_sheets)

Writes cards.png (every face, the back and the suit icons on a dark and a light strip), images.png
(every interface image, each animation frame by frame) and avatars.png (every avatar, and every frame
of the four default ones).
"""
import io
import sys
import zipfile
from pathlib import Path

from PIL import Image, ImageDraw

from canvas import PACKAGE, font

TABLE_GREEN = (34, 100, 70, 255)
DARK = (45, 45, 55, 255)
LIGHT = (215, 215, 222, 255)
LABEL = 14


def frames_of(path):
    with zipfile.ZipFile(path) as archive:
        return [Image.open(io.BytesIO(archive.read(name))).convert("RGBA") for name in sorted(archive.namelist())]


def picture(path):
    return frames_of(path) if path.suffix == ".zip" else [Image.open(path).convert("RGBA")]


def sheet(rows, background, width=None):
    """rows: lists of (label, image); each row is laid out left to right with its labels under the images."""
    pad = 8
    heights = [max(im.size[1] for _, im in row) + LABEL + pad * 2 for row in rows]
    widths = [sum(im.size[0] + pad for _, im in row) + pad for row in rows]
    out = Image.new("RGBA", (width or max(widths), sum(heights)), background)
    draw = ImageDraw.Draw(out)
    y = 0
    for row, height in zip(rows, heights):
        x = pad
        for label, im in row:
            out.alpha_composite(im, (x, y + pad))
            draw.text((x, y + height - LABEL - 2), label, font=font(False, 11), fill=(255, 255, 255, 255))
            x += im.size[0] + pad
        y += height
    return out


def chunks(items, size):
    return [items[i:i + size] for i in range(0, len(items), size)]


def card_sheet():
    cards = PACKAGE / "cards"
    faces = []
    for digit in "1234":
        for rank in ["2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"]:
            faces.append((f"{rank}{digit}", picture(cards / f"{rank}{digit}.png")[0]))
    faces += [("BJ", picture(cards / "BJ.png")[0]), ("RJ", picture(cards / "RJ.png")[0]),
              ("cardback", picture(PACKAGE / "images" / "cardback.png")[0])]
    half = [(label, im.resize((im.size[0] // 2, im.size[1] // 2), Image.LANCZOS)) for label, im in faces]
    icons = [(name, picture(cards / f"{name}.png")[0]) for name in
             ["spade", "heart", "club", "diamond", "BJ2", "RJ2", "empty"]]
    table = sheet(chunks(half, 13), TABLE_GREEN)
    strips = [sheet([icons], DARK, table.size[0]), sheet([icons], LIGHT, table.size[0])]
    return stack([table] + strips)


def image_sheet():
    folder = PACKAGE / "images"
    stills = [(p.stem, picture(p)[0]) for p in sorted(folder.glob("*.png")) if not p.stem.startswith("title_belt")]
    belts = sorted(folder.glob("title_belt_*.png"), key=lambda p: int(p.stem.rsplit("_", 1)[1]))
    rows = [stills, [(p.stem.replace("title_belt_", "belt "), picture(p)[0]) for p in belts[:7]],
            [(p.stem.replace("title_belt_", "belt "), picture(p)[0]) for p in belts[7:]]]
    for path in sorted(folder.glob("*.zip")):
        frames = picture(path)
        rows += chunks([(f"{path.stem} {i}", im.resize((128, 128), Image.LANCZOS)) for i, im in enumerate(frames)],
                       8)
    return sheet(rows, DARK)


def avatar_sheet():
    folder = PACKAGE / "avatars"
    paths = sorted(folder.glob("avatar_*.zip"), key=lambda p: int(p.stem.split("_")[1]))
    rows = chunks([(p.stem, picture(p)[0]) for p in paths], 11)
    for name in ["avatar_47", "avatar_22", "avatar_48", "avatar_26"]:
        rows.append([(f"{name} {i}", im) for i, im in enumerate(picture(folder / f"{name}.zip"))])
    return sheet(rows, DARK)


def stack(images):
    out = Image.new("RGBA", (max(im.size[0] for im in images), sum(im.size[1] for im in images)), DARK)
    y = 0
    for im in images:
        out.alpha_composite(im, (0, y))
        y += im.size[1]
    return out


def main(folder):
    folder.mkdir(parents=True, exist_ok=True)
    for name, make in [("cards", card_sheet), ("images", image_sheet), ("avatars", avatar_sheet)]:
        path = folder / f"{name}.png"
        make().save(path)
        print(path)
    return 0


if __name__ == "__main__":
    default = Path(__file__).resolve().parents[2] / "build" / "contact_sheets"
    sys.exit(main(Path(sys.argv[1]) if len(sys.argv) > 1 else default))
