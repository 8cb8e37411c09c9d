"""The running application signed in with the friends panel open, its lists loaded or held at a
slow server, while the player signs out: no panel of the account signed out stays on the table,
neither its friends nor a "Loading..." that its dropped answer never ends."""
import uuid

import pytest

from quorvan.online.conftest import run, sign_in_as_new_user, until
from quorvan.online.window_steps import held, sign_out


def panels(quorvan):
    from QuorvCode.friendpanel import FriendsPanel
    return [child for child in quorvan.GameScreen.game_app.root.children if isinstance(child, FriendsPanel)]


@pytest.mark.parametrize("lists_held", [False, True])
def test_no_friends_panel_of_the_account_stays_after_the_sign_out(quorvan, application, app_server, clock, held,
                                                                 lists_held):
    me = sign_in_as_new_user(quorvan, app_server, clock)
    bo = app_server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", "secret77", nickname="Bo")
    with app_server.world.lock:
        app_server.world.befriend(me, bo)
    gate = held("/friends/") if lists_held else None
    quorvan.GameScreen.game_app.root.friend_button.dispatch("on_release")
    if lists_held:
        until(clock, lambda: app_server.requests_to("/friends/"))
    else:
        until(clock, lambda: any(panel.info_label.text.startswith("Loaded") for panel in panels(quorvan)))
    sign_out(quorvan, clock)
    if gate is not None:
        gate.set()
    run(clock, 2.0)
    assert [(panel.info_label.text, [row.nickname for row in panel.grid.children]) for panel in panels(quorvan)] == []
