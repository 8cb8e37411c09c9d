"""A records value of the server's profile the game refuses keeps the local one for this device's
display only: the records sent at sign-out (and after a round) never carry that local value over
the server's own."""
import uuid

import pytest

from .conftest import run, until


@pytest.mark.xfail(strict=True, reason="the sign-out sends the kept local value in the refused field's place")
@pytest.mark.parametrize("key, held", [("current_level", 3.0), ("total_losing_rounds", 7.0), ("current_level", 10 ** 30),
                                       ("total_winning_rounds", -5), ("current_title_level", 13)])
def test_a_refused_records_value_is_not_sent_back_at_sign_out(quorvan, application, app_server, clock, key, held):
    me = app_server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", "secret77", nickname="Mei")
    me.progress.update({"current_level": 3, "current_exp": 120, "total_winning_rounds": 4, "total_losing_rounds": 7,
                        key: held})
    quorvan.on_login_success(quorvan.api_client.login(me.email, "secret77").json())
    until(clock, lambda: me.user_id in app_server.presence)
    assert quorvan.IS_LOGGED_IN
    uploads = len(app_server.requests_to("/profile/progress/"))
    quorvan.on_logout_success()
    run(clock, 0.5)
    assert len(app_server.requests_to("/profile/progress/")) == uploads + 1
    assert me.progress[key] == held
