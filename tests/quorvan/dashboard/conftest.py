"""Fixtures of the dashboard's tests.

player
    A signed-in player, Ada, on the session's stand-in game server: the module's `api_client`
    and `token_manager` are a NetClient and a token store signed in as `player.account`, and
    IS_LOGGED_IN is true. The outcomes of other areas are recorders: `on_logout_success`
    (player.sign_outs; it clears IS_LOGGED_IN and writes "Logged out.", as the real one does),
    `open_login_popup` (player.login_popups), `update_local_params` (player.profile_syncs) and
    `start_avatar_processing` (player.avatar_uploads); the module's own sign-out stays at hand
    as player.real_sign_out.
requests_to
    requests_to(path): the requests the stand-in saw at that path under the API since the test
    began; requests_to(path, api=False) those at the site's own path.
desk
    The table, the stepped clock and the popups (tests/quorvan/popup_desk.py).
"""
import pytest
from kivy.clock import Clock

from quorvan.dashboard.helpers import Player
from quorvan.popup_desk import desk  # noqa: F401
from support.kivy_env import drain_image_loader


@pytest.fixture
def player(quorvan, desk, site_server):
    account = site_server.add_account(email="ada@example.com", nickname="Ada")
    made = Player(quorvan, desk, site_server, account)
    made.sign_in_client()
    quorvan.IS_LOGGED_IN = True
    quorvan.SITE_BASE_URL = site_server.url

    def sign_out(instance=None, account_deleted=False):
        # On the account's worker, as the real one runs: its line goes to the UI thread.
        made.sign_outs.append((instance, account_deleted))
        quorvan.IS_LOGGED_IN = False
        Clock.schedule_once(lambda _dt: setattr(desk.table.message_label, "text", "Logged out."))

    made.real_sign_out = quorvan.on_logout_success
    quorvan.on_logout_success = sign_out
    quorvan.open_login_popup = made.login_popups.append
    quorvan.update_local_params = lambda profile, client: made.profile_syncs.append((profile, client))
    quorvan.start_avatar_processing = made.avatar_uploads.append
    yield made
    desk.close_all()
    drain_image_loader()
    with site_server.world.lock:
        site_server.world.accounts.pop(account.user_id, None)


@pytest.fixture
def requests_to(site_server):
    seen = len(site_server.http.requests)
    return lambda path, api=True: [r for r in site_server.http.requests[seen:] if r.path == ("/api" if api else "") + path]
