"""Pictures from outside come into RobustImage one way: from the site's own origin or over https
on any host, each redirect held to the same rule; with a byte cap, a download time-out, and a
pixel cap on what the decoder makes, checked before it decodes. The decoder is the one that read
the header: bytes another decoder would take for another format are never drawn as that. An
archive's members unpack with what comes out counted. A refused picture ends on the fallback with
one log line, told to the images on the UI thread; none stalls the others or leaves a temporary
file; no request carries a cookie or a token."""
import glob
import os
import tempfile
import threading

import pytest

from support.certificates import self_signed_certificate, tls_server_context
from support.http_standin import Reply, StandinServer
from support.kivy_env import step_until
from support.pictures import archive, bmp_over, gif, lying_archive, png, svg_inside, tga_over

REFUSED = "is not shown"


def built_in_avatar():
    import QuorvCode
    with open(os.path.join(os.path.dirname(QuorvCode.__file__), "avatars", "avatar_12.zip"), "rb") as picture:
        return picture.read()


@pytest.fixture
def site(ws, http_standin, monkeypatch):
    """The stand-in is the site, over plain http."""
    monkeypatch.setattr(ws.RobustImage, "site_address", http_standin.url)
    return http_standin


@pytest.fixture
def elsewhere():
    server = StandinServer()
    yield server
    server.close()


@pytest.fixture
def elsewhere_over_tls(tmp_path, monkeypatch):
    certificate = self_signed_certificate(tmp_path)
    server = StandinServer(ssl_context=tls_server_context(certificate))
    monkeypatch.setenv("REQUESTS_CA_BUNDLE", str(certificate[0]))
    yield server
    server.close()


def serve(server, path, body, **fields):
    server.script("GET", path, Reply(body=body, headers={"Content-Type": "application/octet-stream"}, **fields),
                  repeat=True)
    return server.url + path


def settled(image, fallback):
    """True once the image shows its picture or its fallback, loaded (a failed load is handed over
    as loaded too, and the fallback follows a frame later)."""
    core = image._coreimage
    return image.texture is not None and core is not None and core.loaded and (
        image.source == fallback or (image.texture is core.image.texture and not hasattr(core.image, "_load_error")))


def wait_settled(clock, fallback, *images):
    step_until(clock, lambda: all(settled(image, fallback) for image in images), seconds=60)


def refusals(caplog):
    return [m for m in caplog.messages if REFUSED in m]


BOMB = 32 << 20  # zero bytes a lying member unpacks to: past what one member and all together may


@pytest.mark.parametrize("body, reason", [
    (lambda: png(16000, 16000), "more than 1048576 each"),
    (lambda: png(2048, 2048), "more than 1048576 each"),
    (lambda: png(1, 1) + b"\0" * (6 << 20), "longer than"),
    (lambda: b"<svg xmlns='http://www.w3.org/2000/svg' width='99999' height='99999'/>", "not a picture the game reads"),
    (lambda: png(64, 64)[:20], "not a picture the game reads"),  # cut inside its header
    (lambda: png(64, 64)[:-30], "cannot be decoded"),  # cut inside its data
    (lambda: gif(300), "more than 200 frames"),
    (lambda: archive([("frame_0.png", png(16000, 16000))]), "more than 1048576 each"),
    (lambda: archive([(f"frame_{n}.png", png(1024, 1024)) for n in range(5)]), "pixels"),
    (lambda: archive([(f"frame_{n}.bin", b"\0" * (4 << 20)) for n in range(5)]), "unpacks to too many bytes"),
    (lambda: svg_inside("jpeg"), "cannot be decoded"),
    (lambda: svg_inside("webp"), "not a picture the game reads"),
    (lambda: svg_inside("png"), "cannot be decoded"),
    (lambda: svg_inside("gif"), "not a picture the game reads"),
    (lambda: tga_over(png(16000, 16000)), "not a picture the game reads"),
    (lambda: lying_archive("deflate", BOMB), "unpacks to too many bytes"),
    (lambda: lying_archive("bzip2", BOMB), "unpacks to too many bytes"),
    (lambda: lying_archive("lzma", BOMB), "unpacks to too many bytes"),
], ids=["pixel bomb", "frame of many pixels", "long body", "svg", "cut header", "cut data", "many frames", "archive bomb",
        "archive of many pixels", "archive of many bytes", "svg in a jpeg", "svg in a webp", "svg in a png",
        "svg in a gif", "tga over a png", "lying deflate member", "lying bzip2 member",
        "lying lzma member"])
def test_a_picture_past_a_limit_shows_the_fallback(ws, clock, red_png, site, caplog, body, reason):
    address = serve(site, "/media/p.png", body())
    image = ws.RobustImage(source=address, fallback_source=red_png, nocache=True)
    wait_settled(clock, red_png, image)
    assert image.source == red_png
    assert [reason in m and address in m for m in refusals(caplog)] == [True]


def test_what_the_header_says_is_what_is_decoded(ws, clock, red_png, site, caplog):
    # A BMP header of 16x16 over a PNG of 16000x16000: decoded as the BMP it says it is.
    image = ws.RobustImage(source=serve(site, "/media/b.png", bmp_over(png(16000, 16000))), fallback_source=red_png,
                           nocache=True)
    wait_settled(clock, red_png, image)
    assert image.source != red_png and tuple(image.texture.size) == (16, 16)
    assert refusals(caplog) == []


def test_a_jpeg_larger_than_a_frame_is_decoded_reduced(ws, clock, red_png, site):
    from io import BytesIO

    from PIL import Image
    photo = BytesIO()
    Image.new("RGB", (3000, 2000), (200, 10, 10)).save(photo, "JPEG")
    image = ws.RobustImage(source=serve(site, "/media/photo.jpg", photo.getvalue()), fallback_source=red_png,
                           nocache=True)
    wait_settled(clock, red_png, image)
    assert tuple(image.texture.size) == (750, 500)  # a quarter of each side: the least that fits a frame


def test_a_gif_is_shown_with_its_frames(ws, clock, red_png, site):
    from io import BytesIO

    from PIL import Image
    frames = [Image.new("RGB", (40, 30), colour) for colour in ((255, 0, 0), (0, 255, 0), (0, 0, 255))]
    animation = BytesIO()
    frames[0].save(animation, "GIF", save_all=True, append_images=frames[1:], duration=100, loop=0)
    image = ws.RobustImage(source=serve(site, "/media/a.gif", animation.getvalue()), fallback_source=red_png,
                           anim_delay=1000, nocache=True)
    wait_settled(clock, red_png, image)
    textures = image._coreimage.image.textures
    assert [tuple(t.size) for t in textures] == [(40, 30)] * 3
    shown = []
    image.bind(texture=lambda _, texture: shown.append(textures.index(texture)))
    for _ in range(3):
        image._coreimage._anim()
    assert shown == [1, 2, 0]


def test_images_waiting_for_one_failing_address_hear_of_it_on_the_ui_thread(ws, clock, red_png, site, caplog):
    """Three seats naming one address that fails: the failure reaches each of them at a frame, on
    the UI thread, and each ends on its fallback."""
    address = serve(site, "/media/gone.png", b"not found", status=404)
    images = [ws.RobustImage(source=address, fallback_source=red_png, nocache=True) for _ in range(3)]
    told = []
    for image in images:
        image.bind(on_error=lambda *_: told.append(threading.current_thread()))
    wait_settled(clock, red_png, *images)
    assert told == [threading.main_thread()] * 3
    assert [image.source for image in images] == [red_png] * 3
    assert len(refusals(caplog)) == 1 and len(site.requests) == 1


@pytest.mark.parametrize("address", [
    "file:///etc/passwd",
    "data:image/png;base64,iVBORw0KGgo=",
    "ftp://127.0.0.1:9/a.png",
    "smb://127.0.0.1/share/a.png",
    "http://localhost:{port}/media/a.png",  # the same server, by another origin
    "/dev/zero",
], ids=["file", "data", "ftp", "smb", "http elsewhere", "device"])
def test_an_address_outside_the_rule_is_never_fetched(ws, clock, red_png, site, caplog, address):
    serve(site, "/media/a.png", png(8, 8))
    image = ws.RobustImage(source=address.format(port=site.port), fallback_source=red_png, nocache=True)
    wait_settled(clock, red_png, image)
    assert image.source == red_png and site.requests == []
    assert len(refusals(caplog)) == 1


@pytest.mark.parametrize("body, reason", [
    (lambda: png(5000, 8), "more than 4096 on a side"),
    # A stored member past what one may unpack to: no download is this long.
    (lambda: lying_archive("stored", 5 << 20), "unpacks to too many bytes"),
], ids=["long side", "lying stored member"])
def test_a_local_file_is_held_to_the_same_limits(ws, clock, red_png, tmp_path, caplog, body, reason):
    path = tmp_path / "picked.png"
    path.write_bytes(body())
    image = ws.RobustImage(source=str(path), fallback_source=red_png, nocache=True)
    wait_settled(clock, red_png, image)
    assert image.source == red_png
    assert [reason in m for m in refusals(caplog)] == [True]


def test_a_redirect_is_held_to_the_rule_of_the_first_address(ws, clock, red_png, site, elsewhere, caplog):
    serve(elsewhere, "/a.png", png(8, 8))
    first = site.url + "/media/r.png"
    site.script("GET", "/media/r.png", status=302, headers={"Location": "/media/s.png"}, repeat=True)
    site.script("GET", "/media/s.png", status=302, headers={"Location": elsewhere.url + "/a.png"}, repeat=True)
    image = ws.RobustImage(source=first, fallback_source=red_png, nocache=True)
    wait_settled(clock, red_png, image)
    assert image.source == red_png and elsewhere.requests == []
    assert ["redirects to an address" in m for m in refusals(caplog)] == [True]


def test_a_picture_is_followed_through_five_redirects_and_no_more(ws, clock, red_png, site, caplog):
    for hop in range(6):
        site.script("GET", f"/media/hop{hop}.png", status=302, headers={"Location": f"/media/hop{hop + 1}.png"},
                    repeat=True)
    serve(site, "/media/hop6.png", png(8, 8))
    five = ws.RobustImage(source=site.url + "/media/hop1.png", fallback_source=red_png, nocache=True)
    wait_settled(clock, red_png, five)
    six = ws.RobustImage(source=site.url + "/media/hop0.png", fallback_source=red_png, nocache=True)
    wait_settled(clock, red_png, six)
    assert tuple(five.texture.size) == (8, 8) and six.source == red_png
    assert ["redirects too often" in m for m in refusals(caplog)] == [True]
    assert len(site.requests) == 6 + 6


def test_pictures_on_the_site_and_over_https_anywhere_are_shown(ws, clock, red_png, site, elsewhere_over_tls,
                                                                 caplog):
    on_site = ws.RobustImage(source=serve(site, "/media/a.png", png(16, 16)), fallback_source=red_png, nocache=True)
    frames = ws.RobustImage(source=serve(site, "/media/a.zip", built_in_avatar()), fallback_source=red_png,
                            nocache=True)
    site.script("GET", "/media/away.png", status=302, headers={"Location": elsewhere_over_tls.url + "/b.png"},
                repeat=True)
    serve(elsewhere_over_tls, "/b.png", png(24, 24))
    redirected = ws.RobustImage(source=site.url + "/media/away.png", fallback_source=red_png, nocache=True)
    https = ws.RobustImage(source=serve(elsewhere_over_tls, "/c.png", png(32, 32)), fallback_source=red_png,
                           nocache=True)
    wait_settled(clock, red_png, on_site, frames, redirected, https)
    assert [tuple(i.texture.size) for i in (on_site, redirected, https)] == [(16, 16), (24, 24), (32, 32)]
    assert frames.source != red_png and len(frames._coreimage.image._data) == 6
    assert refusals(caplog) == []
    for request in site.requests + elsewhere_over_tls.requests:
        assert not {"cookie", "authorization"} & set(request.headers)


def test_a_stalled_picture_stalls_no_other_and_leaves_no_temporary_file(ws, clock, red_png, site, caplog):
    before = set(glob.glob(os.path.join(tempfile.gettempdir(), "kivyloader*")))
    stalls = [Reply(body=png(8, 8) + b"\0" * 100000, drip=1.0) for _ in range(3)] + [Reply(body=png(8, 8), delay=60)]
    for n, reply in enumerate(stalls):
        site.script("GET", f"/media/stall{n}.png", reply, repeat=True)
    stalled = [ws.RobustImage(source=f"{site.url}/media/stall{n}.png", fallback_source=red_png, nocache=True)
               for n in range(len(stalls))]
    later = ws.RobustImage(source=serve(site, "/media/later.png", png(16, 16)), fallback_source=red_png,
                           nocache=True)
    wait_settled(clock, red_png, later)
    assert tuple(later.texture.size) == (16, 16)
    assert not any(settled(image, red_png) for image in stalled)  # shown before any stall runs out
    wait_settled(clock, red_png, *stalled)
    assert [image.source for image in stalled] == [red_png] * len(stalls)
    assert len(refusals(caplog)) == len(stalls) and all("timed out" in m or "failed" in m for m in refusals(caplog))
    assert set(glob.glob(os.path.join(tempfile.gettempdir(), "kivyloader*"))) <= before


def test_a_new_source_supersedes_the_download_of_the_old(ws, clock, red_png, site):
    stalled = serve(site, "/media/stalled.png", png(8, 8) + b"\0" * 100000, drip=1.0)
    image = ws.RobustImage(source=stalled, fallback_source=red_png, nocache=True)
    step_until(clock, lambda: site.requests_to("/media/stalled.png"))
    image.source = serve(site, "/media/new.png", png(16, 16))
    wait_settled(clock, red_png, image)
    step_until(clock, lambda: not ws.RobustImage._downloads, seconds=60)  # the stalled one has run out
    clock.step()
    assert tuple(image.texture.size) == (16, 16) and image.source == site.url + "/media/new.png"


def test_downloads_past_the_limit_wait_and_one_no_image_wants_is_never_made(ws, clock, red_png, site):
    limit = 12  # downloads at once
    stalled = [ws.RobustImage(source=serve(site, f"/media/stall{n}.png", png(8, 8) + b"\0" * 100000, drip=1.0),
                              fallback_source=red_png, nocache=True) for n in range(limit)]
    step_until(clock, lambda: all(site.requests_to(f"/media/stall{n}.png") for n in range(limit)), seconds=30)
    image = ws.RobustImage(source=serve(site, "/media/unwanted.png", png(16, 16)), fallback_source=red_png,
                           nocache=True)
    image.source = serve(site, "/media/wanted.png", png(16, 16))
    wait_settled(clock, red_png, image, *stalled)
    assert tuple(image.texture.size) == (16, 16)
    assert not site.requests_to("/media/unwanted.png") and len(site.requests_to("/media/wanted.png")) == 1
