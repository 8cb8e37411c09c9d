"""A records value of the server's profile the game refuses keeps the local one for this device's
display only: the records sent at sign-out (and after a round) never carry that local value over
the server's own."""
import json
import uuid

import pytest

from .conftest import deal_started, run, seat_at_a_friends_table, until

PROGRESS = ("current_level", "current_exp", "next_level_exp", "current_title_level")
COUNTS = ("total_winning_rounds", "total_losing_rounds", "best_winning_score", "worst_losing_score")


@pytest.mark.parametrize("key, held", [("current_level", 3.0), ("total_losing_rounds", 7.0), ("current_level", 10 ** 30),
                                       ("total_winning_rounds", -5), ("current_title_level", 13)])
def test_a_refused_records_value_is_not_sent_back_at_sign_out(quorvan, application, app_server, clock, key, held):
    me = app_server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", "secret77", nickname="Mei")
    # next_level_exp as level 3 has it: below it the stand-in levels nothing up on an upload of its own
    me.progress.update({"current_level": 3, "current_exp": 120, "next_level_exp": 800, "total_winning_rounds": 4,
                        "total_losing_rounds": 7, key: held})
    quorvan.on_login_success(quorvan.api_client.login(me.email, "secret77").json())
    until(clock, lambda: me.user_id in app_server.presence)
    assert quorvan.IS_LOGGED_IN
    uploads = len(app_server.requests_to("/profile/progress/"))
    quorvan.on_logout_success()
    run(clock, 0.5)
    assert len(app_server.requests_to("/profile/progress/")) == uploads + 1
    assert me.progress[key] == held


@pytest.mark.parametrize("key, held, left_out", [
    ("total_winning_rounds", -5, {"total_winning_rounds"}),
    ("current_title_level", 13, {"current_title_level"}),
    ("next_level_exp", "800", {"next_level_exp"}),
    # a round works the level, the experience, the next level and the title out from each other
    ("current_level", 10 ** 30, set(PROGRESS)),
    ("current_exp", -40, set(PROGRESS)),
])
def test_a_rounds_upload_leaves_out_what_comes_of_a_refused_records_value(quorvan, application, app_server, clock,
                                                                          key, held, left_out):
    me = app_server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", "secret77", nickname="Mei")
    # next_level_exp above the experience: the stand-in levels nothing up on an upload of its own
    me.progress.update({"current_level": 3, "current_exp": 120, "next_level_exp": 10 ** 9, "total_winning_rounds": 4,
                        "total_losing_rounds": 7, key: held})
    quorvan.on_login_success(quorvan.api_client.login(me.email, "secret77").json())
    until(clock, lambda: me.user_id in app_server.presence)
    _, table = seat_at_a_friends_table(quorvan, app_server, clock, me)
    deal_started(quorvan, app_server, clock, table.table_id)
    uploads = len(app_server.requests_to("/profile/progress/"))
    assert app_server.notify(me.user_id, "round.result", is_winner=True,
                             is_1v3=False, total_attack_score=120, num_user=1)
    until(clock, lambda: len(app_server.requests_to("/profile/progress/")) > uploads)
    [sent] = [json.loads(r.body) for r in app_server.requests_to("/profile/progress/")[uploads:]]
    assert set(sent) == (set(PROGRESS) | set(COUNTS) | {"bonus_exp"}) - left_out
    assert me.progress[key] == held
