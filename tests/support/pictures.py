"""Small pictures made in memory: bombs among them, of many pixels in few bytes."""
import io
import struct
import zipfile
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height):
    """A black PNG of one bit per pixel: a few hundred kilobytes even for 16000x16000."""
    packer = zlib.compressobj(9)
    row = b"\0" * (1 + (width + 7) // 8)
    data = b"".join(packer.compress(row) for _ in range(height)) + packer.flush()
    header = struct.pack(">IIBBBBB", width, height, 1, 0, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data) + chunk(b"IEND", b"")


def gif(frames):
    """A 1x1 GIF of `frames` frames."""
    frame = b"\x21\xf9\x04\x00\x00\x00\x00\x00" + b"\x2c" + struct.pack("<HHHH", 0, 0, 1, 1) + b"\x00\x02\x02\x4c\x01\x00"
    return b"GIF89a" + struct.pack("<HH", 1, 1) + b"\x80\x00\x00" + b"\x00" * 6 + frame * frames + b"\x3b"


def archive(members):
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w", zipfile.ZIP_DEFLATED) as zip_file:
        for name, body in members:
            zip_file.writestr(name, body)
    return data.getvalue()


def svg(width, height):
    """An SVG asking to be drawn at width x height, with no NUL byte: a sniffing decoder finds it."""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}">'
            f'<rect width="{width}" height="{height}" fill="red"/></svg>').encode().ljust(300)


# Files whose header says one format (a frame of 257x257, within every cap) and whose first
# kilobytes hold an SVG of width x height: what a sniffing decoder would draw instead.
def _jpeg_opening(inside):
    frame_header = b"\xff\xc0" + struct.pack(">HBHHB", 11, 8, 257, 257, 1) + b"\x01\x11\x00"
    return b"\xff\xd8\xff\xfe" + struct.pack(">H", len(inside) + 2) + inside + frame_header


def _webp_opening(inside):
    # A lossy frame header of 257x257, every length field free of NUL bytes.
    return b"RIFFAAAAWEBPVP8 AAAAAAA\x9d\x01\x2a" + struct.pack("<HH", 257, 257) + inside


def _png_opening(inside):
    header = struct.pack(">IIBBBBB", 257, 257, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"tEXt", b"Comment\0" + inside) + chunk(b"IEND", b"")


def _gif_opening(inside):
    comment = b"".join(bytes([len(part)]) + part for part in (inside[i:i + 255] for i in range(0, len(inside), 255)))
    return b"GIF89a" + struct.pack("<HH", 257, 257) + b"\x00\x00\x00" + b"\x21\xfe" + comment + b"\x00\x3b"


POLYGLOT_OPENINGS = {"jpeg": _jpeg_opening, "webp": _webp_opening, "png": _png_opening, "gif": _gif_opening}


def svg_inside(opening, width=12000, height=12000):
    return POLYGLOT_OPENINGS[opening](svg(width, height))


def bmp_over(body, width=16, height=16):
    """A 24-bit BMP header of width x height whose pixel rows are the bytes of another file."""
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, 0, 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(info) + len(body), 0, 0, 14 + len(info)) + info + body


def tga_over(body, width=16, height=16):
    """A true-colour TGA header (no magic of its own) in front of another file."""
    return struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, 0) + body


_ZIP_METHODS = {"stored": 0, "deflate": 8, "bzip2": 12, "lzma": 14}


def _packed(method, unpacked_size):
    zeros = bytes(1 << 20)
    pieces, rest = divmod(unpacked_size, len(zeros))
    if method == "stored":
        return zeros * pieces + zeros[:rest]
    if method == "deflate":
        packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    elif method == "bzip2":
        import bz2
        packer = bz2.BZ2Compressor(9)
    else:
        import lzma
        filters = [{"id": lzma.FILTER_LZMA1, "preset": 0}]
        properties = lzma._encode_filter_properties(filters[0])
        packer = lzma.LZMACompressor(lzma.FORMAT_RAW, filters=filters)
        head = struct.pack("<BBH", 9, 4, len(properties)) + properties
        return head + b"".join(packer.compress(zeros) for _ in range(pieces)) + packer.compress(zeros[:rest]) + \
            packer.flush()
    return b"".join(packer.compress(zeros) for _ in range(pieces)) + packer.compress(zeros[:rest]) + packer.flush()


def lying_archive(method, unpacked_size, name="frame_0000.png", claimed=1000, before=()):
    """A ZIP whose member `name` unpacks to `unpacked_size` zero bytes by `method` ("stored",
    "deflate", "bzip2" or "lzma") while both its headers claim `claimed` bytes; the members
    `before` ((name, bytes) pairs, stored honestly) come first."""
    body = io.BytesIO()
    central = []
    members = [(n, 0, data, zlib.crc32(data), len(data)) for n, data in before]
    members.append((name, _ZIP_METHODS[method], _packed(method, unpacked_size), 0, claimed))
    for member_name, number, data, crc, size in members:
        encoded = member_name.encode()
        offset = body.tell()
        fields = struct.pack("<HHHHHIII", 20, 0, number, 0, 0x21, crc, len(data), size)
        body.write(b"PK\x03\x04" + fields + struct.pack("<HH", len(encoded), 0) + encoded + data)
        central.append(b"PK\x01\x02" + struct.pack("<H", 20) + fields +
                       struct.pack("<HHHHHII", len(encoded), 0, 0, 0, 0, 0o100644 << 16, offset) + encoded)
    directory = body.tell()
    listing = b"".join(central)
    body.write(listing + b"PK\x05\x06" + struct.pack("<HHHHIIH", 0, 0, len(central), len(central), len(listing),
                                                     directory, 0))
    return body.getvalue()
