"""A sign-in at the stand-in takes the server's game parameters, the whole record a server
answers: the trick history, the save limit and the bonus a signed-in account has come from it,
so History offers the tricks played and a won round's experience holds the server's bonus."""
import json

import pytest

from .conftest import deal_started, run, seat_at_a_friends_table, sign_in_as_new_user, until

S = "♠"


@pytest.fixture
def app_server(site_of_its_own):
    return site_of_its_own


def popup_texts():
    from kivy.core.window import Window
    from kivy.uix.modalview import ModalView
    return [getattr(w, "text", "") for popup in Window.children if isinstance(popup, ModalView)
            for w in popup.walk()]


def test_history_offers_the_tricks_played_with_the_servers_parameters(quorvan, application, app_server, clock):
    sign_in_as_new_user(quorvan, app_server, clock)
    game = app_server.world.game_params["game"]
    until(clock, lambda: quorvan.NUM_TRICKS_TO_SHOW == game["num_tricks_to_show_premium"], seconds=10)
    assert (quorvan.MAX_LOAD_COUNT, quorvan.EXP_BONUS, quorvan.EXP_ADDITIONAL_MAX) == (
        game["max_load_count_premium"], game["exp_bonus_premium"], game["exp_additional_max"])
    quorvan.trick_history[:] = [[(seat, [("9", S)]) for seat in range(4)]] * 3
    quorvan.is_game_over = True
    quorvan.show_trick_history(None)
    run(clock, 0.3)
    texts = popup_texts()
    assert "Please activate your account then logging in." not in texts and any("3" in t for t in texts)


@pytest.mark.parametrize("bonus", [0, 100])
def test_a_won_round_gains_the_servers_bonus(quorvan, application, app_server, clock, bonus):
    """A won round of 40 points at level 1 gains 80, and the server's bonus on top."""
    app_server.world.game_params["game"]["exp_bonus_premium"] = bonus
    me = sign_in_as_new_user(quorvan, app_server, clock)
    game = app_server.world.game_params["game"]
    until(clock, lambda: (quorvan.EXP_BONUS, quorvan.NUM_TRICKS_TO_SHOW) == (
        bonus, game["num_tricks_to_show_premium"]), seconds=10)  # the sign-in's parameters are applied
    _, table = seat_at_a_friends_table(quorvan, app_server, clock, me)
    deal_started(quorvan, app_server, clock, table.table_id)
    start = quorvan.player_records["current_exp"]
    assert app_server.notify(me.user_id, "round.result", is_winner=True, is_1v3=False, total_attack_score=40,
                             num_user=1)
    until(clock, lambda: app_server.requests_to("/profile/progress/"), seconds=10)
    sent = json.loads(app_server.requests_to("/profile/progress/")[-1].body)
    assert sent["current_exp"] == start + 80 + bonus
