"""The user's own seat shows the avatar the profile names, an address on the game server over
https trusted through REQUESTS_CA_BUNDLE, at every sign-in; an address that fails shows the
default avatar every time, never the image loader's broken-image picture."""
import os
import uuid

import pytest

from support.kivy_env import drain_image_loader
from support.pictures import png

from .conftest import run, until


@pytest.fixture
def app_server(site_over_tls):
    return site_over_tls


@pytest.mark.parametrize("uploaded", [True, False], ids=["uploaded", "missing"])
def test_the_seat_avatar_at_each_sign_in(quorvan, application, app_server, clock, uploaded):
    from kivy.loader import Loader
    email = f"{uuid.uuid4().hex[:8]}@example.com"
    me = app_server.add_account(email, "secret77", nickname="Mei")
    address = f"{app_server.url}/media/avatars/{me.user_id}/avatar.zip"
    me.avatar = address
    if uploaded:
        with open(os.path.join(str(quorvan.must_find(quorvan.avatar_path)), "avatar_12.zip"), "rb") as picture:
            me.avatar_upload = {"filename": "avatar.zip", "content_type": "application/zip", "data": picture.read()}
    seat = quorvan.GameScreen.game_app.root.player0_img
    for _ in range(2):  # the second time, the image loader has the address in its cache
        quorvan.on_login_success(quorvan.api_client.login(email, "secret77").json())
        until(clock, lambda: seat.source == address)
        drain_image_loader(frame=lambda: clock.step(0.02))
        run(clock, 0.2)  # a fallback takes a frame, and its own load a few
        assert seat.texture is not Loader.error_image.texture
        assert seat.source == (address if uploaded else quorvan.avatar_files_default[0])
        quorvan.on_logout_success()
        run(clock, 0.5)
    assert len(app_server.http.requests_to(f"/media/avatars/{me.user_id}/avatar.zip")) == 1


@pytest.mark.parametrize("picture, shown", [
    (lambda: png(16000, 16000), False),  # a quarter of a megabyte that decodes to a gigabyte
    (lambda: png(1, 1) + b"\0" * (6 << 20), False),
    (lambda: png(16, 16), True),
], ids=["pixel bomb", "long body", "fine"])
def test_an_uploaded_avatar_past_a_limit_shows_the_default(quorvan, application, app_server, clock, caplog,
                                                          picture, shown):
    email = f"{uuid.uuid4().hex[:8]}@example.com"
    me = app_server.add_account(email, "secret77", nickname="Mei")
    me.avatar = f"{app_server.url}/media/avatars/{me.user_id}/avatar.png"
    me.avatar_upload = {"filename": "avatar.png", "content_type": "image/png", "data": picture()}
    seat = quorvan.GameScreen.game_app.root.player0_img
    quorvan.on_login_success(quorvan.api_client.login(email, "secret77").json())
    from kivy.loader import Loader
    until(clock, lambda: seat.source == me.avatar)

    def settled():
        core = seat._coreimage
        return core is not None and core.loaded and seat.texture not in (None, Loader.error_image.texture)
    until(clock, settled)
    assert seat.source == (me.avatar if shown else quorvan.avatar_files_default[0])
    assert len([m for m in caplog.messages if "is not shown" in m]) == (0 if shown else 1)
    quorvan.on_logout_success()
    run(clock, 0.5)
