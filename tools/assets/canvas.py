"""Drawing helpers shared by the image generators: supersampled canvases, fonts, PNG and frame-ZIP output."""
import io
import zipfile
from pathlib import Path

from PIL import Image, ImageChops, ImageDraw, ImageFont

PACKAGE = Path(__file__).resolve().parents[2] / "QuorvCode"
SUPERSAMPLE = 4
FIXED_ZIP_TIME = (2020, 1, 1, 0, 0, 0)


class Canvas:
    """An RGBA picture drawn at SUPERSAMPLE times its final size; coordinates are in final pixels."""

    def __init__(self, width, height, background=(0, 0, 0, 0)):
        self.width, self.height = width, height
        self.image = Image.new("RGBA", (width * SUPERSAMPLE, height * SUPERSAMPLE), background)
        self.draw = ImageDraw.Draw(self.image)

    @staticmethod
    def s(value):
        return round(value * SUPERSAMPLE)

    def box(self, x0, y0, x1, y1):
        return [self.s(x0), self.s(y0), self.s(x1), self.s(y1)]

    def points(self, pts):
        return [(x * SUPERSAMPLE, y * SUPERSAMPLE) for x, y in pts]

    def rounded(self, x0, y0, x1, y1, radius, fill=None, outline=None, width=0):
        self.draw.rounded_rectangle(self.box(x0, y0, x1, y1), self.s(radius), fill=fill, outline=outline,
                                    width=self.s(width))

    def ellipse(self, x0, y0, x1, y1, fill=None, outline=None, width=0):
        self.draw.ellipse(self.box(x0, y0, x1, y1), fill=fill, outline=outline, width=self.s(width))

    def circle(self, cx, cy, r, fill=None, outline=None, width=0):
        self.ellipse(cx - r, cy - r, cx + r, cy + r, fill=fill, outline=outline, width=width)

    def polygon(self, pts, fill=None, outline=None, width=0):
        self.draw.polygon(self.points(pts), fill=fill, outline=outline, width=self.s(width))

    def line(self, pts, fill, width, joint="curve"):
        self.draw.line(self.points(pts), fill=fill, width=self.s(width), joint=joint)

    def text(self, x, y, value, size, fill, bold=True, anchor="mm", stroke=0, stroke_fill=None):
        self.draw.text((self.s(x), self.s(y)), value, font=font(bold, self.s(size)), fill=fill, anchor=anchor,
                       stroke_width=self.s(stroke), stroke_fill=stroke_fill)

    def paste_mask(self, mask, x, y, width, height, colour, rotate=False):
        """Fills colour through a shape mask scaled into the box whose top-left corner is (x, y)."""
        scaled = mask.resize((self.s(width), self.s(height)), Image.BOX)
        if rotate:
            scaled = scaled.transpose(Image.Transpose.ROTATE_180)
        layer = Image.new("RGBA", scaled.size, colour)
        self.image.paste(layer, (self.s(x), self.s(y)), scaled)

    def overlay(self, picture, x=0, y=0):
        """Composites a picture drawn at the final scale (or a Canvas) at (x, y)."""
        if isinstance(picture, Canvas):
            picture = picture.image
        else:
            picture = picture.resize((picture.size[0] * SUPERSAMPLE, picture.size[1] * SUPERSAMPLE), Image.LANCZOS)
        self.image.alpha_composite(picture, (self.s(x), self.s(y)))

    def layer(self):
        """A blank canvas of the same size: translucent shapes drawn on it blend when composited back."""
        return Canvas(self.width, self.height)

    def composite(self, layer, mask=None):
        """Lays a layer over this canvas; with mask (another layer) only where the mask is opaque."""
        picture = layer.image
        if mask is not None:
            picture = picture.copy()
            picture.putalpha(ImageChops.multiply(picture.getchannel("A"), mask.image.getchannel("A")))
        self.image.alpha_composite(picture)

    def result(self):
        # Area averaging: smooth edges without the ringing of sharper filters.
        return self.image.resize((self.width, self.height), Image.BOX)


_fonts = {}


def font(bold, pixel_size):
    name = "NotoSansSC-Bold.ttf" if bold else "NotoSansSC-Regular.ttf"
    key = (name, pixel_size)
    if key not in _fonts:
        _fonts[key] = ImageFont.truetype(str(PACKAGE / "fonts" / name), pixel_size)
    return _fonts[key]


def png_bytes(image):
    buffer = io.BytesIO()
    image.save(buffer, "PNG", optimize=True)
    return buffer.getvalue()


def save_png(image, relative_path):
    path = PACKAGE / relative_path
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(png_bytes(image))
    return path


def palette(image):
    """The picture with at most 256 colours: several times smaller for flat drawings."""
    return image.quantize(256, method=Image.Quantize.FASTOCTREE, dither=Image.Dither.NONE)


def save_frames_zip(frames, relative_path):
    """Writes frames as frame_0000.png, frame_0001.png ... (the image loader plays them in name order)."""
    path = PACKAGE / relative_path
    path.parent.mkdir(parents=True, exist_ok=True)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as archive:
        for index, frame in enumerate(frames):
            info = zipfile.ZipInfo(f"frame_{index:04d}.png", FIXED_ZIP_TIME)
            archive.writestr(info, png_bytes(frame))
    return path


def mix(a, b, t):
    """Colour between a (t=0) and b (t=1); alpha taken from a when b has none."""
    b = tuple(b) + tuple(a[len(b):])
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))
