"""AvatarImageUpload: still images, animated GIFs and ZIPs of frames become the upload payload."""
import io
import json
import zipfile

import pytest
from PIL import Image

from support import pictures


def save_image(path, size, colour=(200, 30, 30, 255), fmt=None):
    Image.new("RGBA" if fmt != "JPEG" else "RGB", size, colour[:3] if fmt == "JPEG" else colour).save(path, fmt)
    return path


def png_bytes(size, colour=(200, 30, 30, 255)):
    out = io.BytesIO()
    Image.new("RGBA", size, colour).save(out, "PNG")
    return out.getvalue()


def save_gif(path, count, size=(40, 30)):
    """An animation whose frame i has red i * 7, so frames can be told apart."""
    frames = [Image.new("RGBA", size, (i * 7, 255 - i * 7, 0, 255)) for i in range(count)]
    frames[0].save(path, save_all=True, append_images=frames[1:], duration=50, loop=0, disposal=2)
    return path


def save_zip(path, members, compression=zipfile.ZIP_DEFLATED):
    """members: (name, bytes) pairs, written in this order."""
    with zipfile.ZipFile(path, "w", compression) as archive:
        for name, data in members:
            archive.writestr(name, data)
    return path


def frames_of(stream):
    """The frame archive read back: (name, compression, PIL image) per member; checks every CRC."""
    assert stream.tell() == 0
    with zipfile.ZipFile(stream) as archive:
        assert archive.testzip() is None
        return [(info.filename, info.compress_type, Image.open(io.BytesIO(archive.read(info))))
                for info in archive.infolist()]


def decodes_with_kivy(png):
    from kivy.core.image import Image as CoreImage
    return CoreImage(io.BytesIO(png), ext="png").texture.size


@pytest.fixture
def upload(ws):
    return ws.AvatarImageUpload


@pytest.mark.parametrize("size, expected", [
    ((1000, 500), (256, 128)),
    ((322, 100), (255, 79)),
    ((322, 322), (255, 255)),
    ((5000, 2), (256, 1)),
    ((300, 300), (256, 256)),
    ((256, 100), (256, 100)),
    ((100, 50), (100, 50)),
])
def test_still_image_becomes_one_png_within_the_limit(upload, tmp_path, size, expected):
    name, media_type, stream = upload.avatar_to_image_bytes(file_path=save_image(tmp_path / "pic.png", size))
    assert (name, media_type, stream.tell()) == ("avatar.png", "image/png", 0)
    image = Image.open(stream)
    assert (image.format, image.mode, image.size) == ("PNG", "RGBA", expected)


def test_png_is_upright_and_keeps_transparency(upload, tmp_path):
    source = Image.new("RGBA", (60, 40), (0, 0, 0, 0))
    source.paste((255, 0, 0, 255), (0, 0, 60, 20))  # opaque red top half, clear bottom half
    source.save(tmp_path / "half.png")
    image = Image.open(upload.avatar_to_image_bytes(file_path=tmp_path / "half.png")[2])
    assert image.getpixel((30, 5)) == (255, 0, 0, 255)
    assert image.getpixel((30, 35))[3] == 0


@pytest.mark.parametrize("file_name, fmt, payload", [
    ("photo.PNG", "PNG", ("avatar.png", "image/png")),
    ("photo.Jpg", "JPEG", ("avatar.png", "image/png")),
    ("bitmap.bmp", "BMP", ("avatar.png", "image/png")),
    ("no_suffix", "PNG", ("avatar.png", "image/png")),  # loaded without a format hint
    ("clip.Gif", "GIF", ("avatar.zip", "application/zip")),
])
def test_suffix_decides_the_payload_whatever_its_case(upload, tmp_path, file_name, fmt, payload):
    path = save_image(tmp_path / file_name, (80, 60), fmt=fmt)
    name, media_type, stream = upload.avatar_to_image_bytes(file_path=str(path))
    assert (name, media_type) == payload
    if name == "avatar.png":
        assert Image.open(stream).size == (80, 60)
    else:
        assert [n for n, _, _ in frames_of(stream)] == ["frame_0000.png"]


def test_gif_keeps_its_first_twenty_frames_in_order(upload, tmp_path):
    name, media_type, stream = upload.avatar_to_image_bytes(file_path=save_gif(tmp_path / "anim.gif", 35, (400, 300)))
    assert (name, media_type) == ("avatar.zip", "application/zip")
    frames = frames_of(stream)
    assert [n for n, _, _ in frames] == [f"frame_{i:04d}.png" for i in range(20)]
    for i, (member, compression, image) in enumerate(frames):
        assert compression == zipfile.ZIP_DEFLATED
        assert image.size == (256, 192)
        assert image.getpixel((10, 10))[:2] == pytest.approx((i * 7, 255 - i * 7), abs=2)
    with zipfile.ZipFile(stream) as archive:
        assert all(decodes_with_kivy(archive.read(n)) == (256, 192) for n in archive.namelist())


def test_gif_without_a_frame_list_gives_its_one_texture(upload, tmp_path):
    from types import SimpleNamespace

    from kivy.core.image import Image as CoreImage
    texture = CoreImage(str(save_image(tmp_path / "one.png", (30, 20)))).texture
    for image in (SimpleNamespace(texture=texture), SimpleNamespace(texture=texture, textures=[])):
        frames = frames_of(upload.gif_to_zip_bytes(image, 256))
        assert [(n, f.size) for n, _, f in frames] == [("frame_0000.png", (30, 20))]


def spy(upload):
    """A converter that records the format hint of every frame it decodes."""
    class Spy(upload):
        decoded = []

        @classmethod
        def load_core_image_from_bytes(cls, data, ext):
            cls.decoded.append(ext)
            return super().load_core_image_from_bytes(data, ext)
    return Spy


def test_zip_frames_follow_archive_order_not_names(upload, tmp_path):
    members = [("z.png", png_bytes((30, 20), (255, 0, 0, 255))), ("a.png", png_bytes((20, 30), (0, 0, 255, 255)))]
    members += [(f"more/{i:02d}.png", png_bytes((10, 10))) for i in range(23)]
    name, media_type, stream = upload.avatar_to_image_bytes(file_path=save_zip(tmp_path / "frames.ZIP", members))
    assert (name, media_type) == ("avatar.zip", "application/zip")
    frames = frames_of(stream)
    assert [n for n, _, _ in frames] == [f"frame_{i:04d}.png" for i in range(20)]
    assert frames[0][2].getpixel((0, 0)) == (255, 0, 0, 255) and frames[0][2].size == (30, 20)
    assert frames[1][2].getpixel((0, 0)) == (0, 0, 255, 255) and frames[1][2].size == (20, 30)


def test_zip_members_of_any_image_kind_keep_their_own_sizes(upload, tmp_path):
    gif = io.BytesIO()
    Image.new("RGB", (50, 40), (0, 200, 0)).save(gif, "GIF")
    jpeg = io.BytesIO()
    Image.new("RGB", (600, 300), (0, 0, 200)).save(jpeg, "JPEG")
    members = [("frames/A.PNG", png_bytes((300, 150))), ("b.gif", gif.getvalue()), ("c.jpeg", jpeg.getvalue()),
               ("__MACOSX/._A.PNG", b"resource fork"), ("__MACOSX/frames/notes.txt", b"x"), (".DS_Store", b"x"),
               ("frames/._b.gif", b"x"), ("frames/", b"")]
    stream = upload.zip_frames_to_zip_bytes(save_zip(tmp_path / "mixed.zip", members), 256)
    assert [f.size for _, _, f in frames_of(stream)] == [(256, 128), (50, 40), (256, 128)]


def test_only_twenty_members_are_decoded(upload, tmp_path):
    converter = spy(upload)
    members = [(f"{i:02d}.png", png_bytes((8, 8))) for i in range(30)]
    converter.zip_frames_to_zip_bytes(save_zip(tmp_path / "many.zip", members), 256)
    assert converter.decoded == ["png"] * 20


ZIP_REFUSALS = [
    ("not_zip", None, "Uploaded zip file is not a valid zip archive."),
    ("only_dirs", [("a/", b""), ("a/b/", b"")], "Uploaded zip file is empty."),
    ("empty", [], "Uploaded zip file is empty."),
    ("text_after_thirty_frames", [(f"{i}.png", b"") for i in range(30)] + [("folder/notes.txt", b"hi")],
     "Zip file contains a non-image file: folder/notes.txt"),
    ("webp", [("x.webp", b"")], "Zip file contains a non-image file: x.webp"),
    ("tif", [("ok.png", b""), ("x.tif", b"")], "Zip file contains a non-image file: x.tif"),
    ("no_suffix", [("README", b"")], "Zip file contains a non-image file: README"),
    ("lower_case_macosx", [("__macosx/notes.txt", b"")], "Zip file contains a non-image file: __macosx/notes.txt"),
    ("only_dot_files", [(".DS_Store", b""), ("a/._x.png", b""), ("__MACOSX/x.png", b"")],
     "Uploaded zip file does not contain valid image frames."),
    ("too_many_entries", [(f"{i}.png", b"") for i in range(201)], "Uploaded zip file has more than 200 entries."),
    ("large_member", [("ok.png", b""), ("big.png", bytes(20 * 1024 * 1024 + 1))],
     "Zip file contains a file larger than 20 MB: big.png"),
]


@pytest.mark.parametrize("members, message", [c[1:] for c in ZIP_REFUSALS], ids=[c[0] for c in ZIP_REFUSALS])
def test_zip_refusals_name_the_problem_before_decoding(ws, upload, tmp_path, members, message):
    path = tmp_path / "upload.zip"
    if members is None:
        path.write_bytes(b"PK\x03\x04 but no archive follows")
    else:
        save_zip(path, members)
    converter = spy(upload)
    with pytest.raises(ws.AvatarImageError) as refused:
        converter.avatar_to_image_bytes(file_path=path)
    assert str(refused.value) == message
    assert converter.decoded == []


def test_undecodable_frame_is_named_with_the_decoder_error_as_cause(ws, upload, tmp_path):
    members = [("good.png", png_bytes((8, 8))), ("dir/x.png", b"this is text, not a picture")]
    with pytest.raises(ws.AvatarImageError) as refused:
        upload.avatar_to_image_bytes(file_path=save_zip(tmp_path / "bad.zip", members))
    assert str(refused.value) == "Zip file contains an invalid image frame: dir/x.png"
    assert refused.value.__cause__ is not None


def test_damaged_member_fails_with_the_archive_readers_error(ws, upload, tmp_path):
    path = save_zip(tmp_path / "damaged.zip", [("a.png", png_bytes((8, 8)))], zipfile.ZIP_STORED)
    with zipfile.ZipFile(path) as archive:
        info = archive.infolist()[0]
    data = bytearray(path.read_bytes())
    data[info.header_offset + 30 + len(info.filename) + 20] ^= 0xFF  # inside the stored data: a CRC mismatch
    path.write_bytes(bytes(data))
    with pytest.raises(zipfile.BadZipFile) as failed:
        upload.avatar_to_image_bytes(file_path=path)
    assert not isinstance(failed.value, ws.AvatarImageError)


@pytest.mark.parametrize("members", [[("a.txt", b"")], [("a.png", png_bytes((8, 8)))]], ids=["refused", "converted"])
def test_input_archive_is_closed_on_every_way_out(ws, upload, tmp_path, monkeypatch, members):
    path = save_zip(tmp_path / "in.zip", members)
    opened = []

    class Tracking(zipfile.ZipFile):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, **kwargs)
            opened.append(self)

    monkeypatch.setattr(ws.zipfile, "ZipFile", Tracking)
    try:
        upload.zip_frames_to_zip_bytes(path, 256)
    except ws.AvatarImageError:
        pass
    assert len(opened) == 1 and opened[0].fp is None


@pytest.mark.parametrize("file_name", ["huge.png", "huge.gif"])
def test_image_files_over_twenty_megabytes_are_refused_unread(ws, upload, tmp_path, file_name):
    path = tmp_path / file_name
    with open(path, "wb") as out:
        out.truncate(20 * 1024 * 1024 + 1)  # sparse: no decoder could read it anyway
    with pytest.raises(ws.AvatarImageError, match="^Image file is larger than 20 MB.$"):
        upload.avatar_to_image_bytes(file_path=path)


def test_undecodable_still_image_fails_with_the_toolkits_error(ws, upload, tmp_path):
    path = tmp_path / "broken.png"
    path.write_bytes(b"not a png")
    with pytest.raises(Exception) as failed:
        upload.avatar_to_image_bytes(file_path=path)
    assert not isinstance(failed.value, ws.AvatarImageError)


def test_texture_rendering_and_decoding_from_memory(upload):
    image = upload.load_core_image_from_bytes(png_bytes((400, 100), (1, 2, 3, 255)), "png")
    assert image.texture.size == (400, 100)
    rendered = Image.open(io.BytesIO(upload.texture_to_png_bytes(image.texture, 100)))
    assert rendered.size == (100, 25) and rendered.getpixel((50, 12)) == (1, 2, 3, 255)
    assert Image.open(io.BytesIO(upload.texture_to_png_bytes(image.texture))).size == (256, 64)


# As the game runs the kit: Kivy's own image loaders limited to SDL2's, which reads no GIF.
IN_THE_GAMES_LOADERS = """
import io, json, zipfile
from kivy.base import EventLoop
EventLoop.ensure_window()
from kivy.clock import Clock
from kivy.core.image import ImageLoader
from PIL import Image

from support import pictures
from QuorvCode import widgetset as ws
frames = [Image.new("RGBA", (300, 200), (i * 7, 255 - i * 7, 0, 255)) for i in range(35)]
frames[0].save({path!r}, save_all=True, append_images=frames[1:], duration=50, loop=0, disposal=2)
name, media_type, stream = ws.AvatarImageUpload.avatar_to_image_bytes(file_path={path!r})
with zipfile.ZipFile(stream) as archive:
    members = [(n, Image.open(io.BytesIO(archive.read(n))).size) for n in archive.namelist()]
shown = ws.RobustImage(source={path!r}, anim_delay=1000, nocache=True)
for _ in range(2000):
    Clock.tick()
    if shown._coreimage is not None and shown._coreimage.loaded:
        break
print(json.dumps({{"loaders": [loader.__name__ for loader in ImageLoader.loaders], "payload": [name, media_type],
                  "members": members, "shown": len(shown._coreimage.image.textures)}}))
"""


def test_a_gif_becomes_twenty_frames_and_is_shown_with_the_games_image_loaders(tmp_path):
    from support.fresh_python import run_fresh_python
    printed = run_fresh_python(IN_THE_GAMES_LOADERS.format(path=str(tmp_path / "clip.gif")), KIVY_IMAGE="sdl2")
    outcome = json.loads(printed.splitlines()[-1])
    assert outcome["loaders"] == ["ImageLoaderSDL2"]
    assert outcome["payload"] == ["avatar.zip", "application/zip"]
    assert outcome["members"] == [[f"frame_{i:04d}.png", [256, 170]] for i in range(20)]
    assert outcome["shown"] == 35


BOMB = 32 << 20  # zero bytes a lying member unpacks to: past what one member may


@pytest.mark.parametrize("file_name, content, message", [
    ("huge.png", lambda: pictures.png(16000, 16000), "its frames are 16000x16000 pixels, more than 1048576 each"),
    ("photo.jpg", lambda: pictures.svg_inside("jpeg", 300, 300), "it cannot be decoded"),
    ("photo.webp", lambda: pictures.svg_inside("webp", 300, 300), "it is not a picture the game reads"),
    ("clip.gif", lambda: pictures.svg_inside("gif", 300, 300), "it is not a picture the game reads"),
    ("picture.tga", lambda: pictures.tga_over(pictures.png(64, 64)), "it is not a picture the game reads"),
], ids=["pixel bomb", "svg in a jpeg", "svg in a webp", "svg in a gif", "tga header"])
def test_a_still_image_is_held_to_the_picture_limits_and_formats(ws, upload, tmp_path, file_name, content, message):
    path = tmp_path / file_name
    path.write_bytes(content())
    with pytest.raises(ValueError) as refused:
        upload.avatar_to_image_bytes(file_path=path)
    assert str(refused.value) == message and not isinstance(refused.value, ws.AvatarImageError)


def test_a_large_photo_is_decoded_reduced_and_uploaded(upload, tmp_path):
    path = save_image(tmp_path / "photo.jpg", (4000, 3000), fmt="JPEG")
    assert Image.open(upload.avatar_to_image_bytes(file_path=path)[2]).size == (256, 192)


@pytest.mark.parametrize("method", ["stored", "deflate", "bzip2", "lzma"])
def test_a_member_is_held_to_what_it_unpacks_to_not_what_it_claims(ws, upload, tmp_path, method):
    path = tmp_path / "frames.zip"
    unpacked = 21 << 20 if method == "stored" else BOMB
    path.write_bytes(pictures.lying_archive(method, unpacked, before=[("a.png", png_bytes((8, 8)))]))
    with pytest.raises(ws.AvatarImageError, match="^Zip file contains a file larger than 20 MB: frame_0000.png$"):
        upload.avatar_to_image_bytes(file_path=path)


def test_the_decode_runs_off_the_ui_thread_and_the_rendering_on_it(upload, tmp_path):
    import threading
    path = save_gif(tmp_path / "clip.gif", 3)
    decoded = []
    worker = threading.Thread(target=lambda: decoded.append(upload._decode_avatar_file(path)))
    worker.start()
    worker.join(60)
    name, media_type, stream = upload._encode_decoded_avatar(decoded[0])
    assert (name, media_type) == ("avatar.zip", "application/zip")
    assert [image.size for _, _, image in frames_of(stream)] == [(40, 30)] * 3
