"""Pictures from outside come into RobustImage one way: from the site's own origin or over https
on any host, each redirect held to the same rule; with a byte cap, a download time-out and a pixel
cap read from the header before anything is decoded. A refused picture ends on the fallback with
one log line; none stalls the others or leaves a temporary file; no request carries a cookie or a
token."""
import glob
import os
import tempfile

import pytest

from support.certificates import self_signed_certificate, tls_server_context
from support.http_standin import Reply, StandinServer
from support.kivy_env import step_until
from support.pictures import archive, gif, png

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
    """True once the image shows its picture or its fallback, loaded."""
    core = image._coreimage
    return image.texture is not None and core is not None and core.loaded and (
        image.source == fallback or image.texture is core.image.texture)


def wait_settled(clock, fallback, *images):
    step_until(clock, lambda: all(settled(image, fallback) for image in images), seconds=60)


def refusals(caplog):
    return [m for m in caplog.messages if REFUSED in m]


@pytest.mark.parametrize("body, reason", [
    (lambda: png(16000, 16000), "more than 4096 on a side"),
    (lambda: png(1, 1) + b"\0" * (6 << 20), "longer than"),
    (lambda: b"<svg xmlns='http://www.w3.org/2000/svg' width='99999' height='99999'/>", "not a picture the game reads"),
    (lambda: png(64, 64)[:20], "not a picture the game reads"),  # cut inside its header
    (lambda: png(64, 64)[:-30], "cannot be decoded"),  # cut inside its data
    (lambda: gif(300), "more than 200 frames"),
    (lambda: archive([("frame_0.png", png(16000, 16000))]), "more than 4096 on a side"),
    (lambda: archive([(f"frame_{n}.png", png(1024, 1024)) for n in range(5)]), "pixels"),
    (lambda: archive([(f"frame_{n}.bin", b"\0" * (4 << 20)) for n in range(5)]), "unpacks to too many bytes"),
], ids=["pixel bomb", "long body", "svg", "cut header", "cut data", "many frames", "archive bomb",
        "archive of many pixels", "archive of many bytes"])
def test_a_picture_past_a_limit_shows_the_fallback(ws, clock, red_png, site, caplog, body, reason):
    address = serve(site, "/media/p.png", body())
    image = ws.RobustImage(source=address, fallback_source=red_png, nocache=True)
    wait_settled(clock, red_png, image)
    assert image.source == red_png
    assert [reason in m and address in m for m in refusals(caplog)] == [True]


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


def test_a_local_file_is_held_to_the_same_pixel_caps(ws, clock, red_png, tmp_path, caplog):
    path = tmp_path / "picked.png"
    path.write_bytes(png(5000, 8))
    image = ws.RobustImage(source=str(path), fallback_source=red_png, nocache=True)
    wait_settled(clock, red_png, image)
    assert image.source == red_png
    assert ["more than 4096 on a side" in m for m in refusals(caplog)] == [True]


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
    stalled = [ws.RobustImage(source=serve(site, f"/media/stall{n}.png", png(8, 8) + b"\0" * 100000, drip=1.0),
                              fallback_source=red_png, nocache=True) for n in range(3)]
    later = ws.RobustImage(source=serve(site, "/media/later.png", png(16, 16)), fallback_source=red_png,
                           nocache=True)
    wait_settled(clock, red_png, later, *stalled)
    assert tuple(later.texture.size) == (16, 16)
    assert [image.source for image in stalled] == [red_png] * 3
    assert len(refusals(caplog)) == 3 and all("timed out" in m or "failed" in m for m in refusals(caplog))
    assert set(glob.glob(os.path.join(tempfile.gettempdir(), "kivyloader*"))) <= before
