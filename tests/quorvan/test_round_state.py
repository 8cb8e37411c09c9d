"""The shared round, table and records state the module lays out."""
import threading

import pytest


def test_round_globals_start_at_their_reset_values(quorvan):
    assert (quorvan.saved_scores, quorvan.saved_partners, quorvan.saved_teams) == ([0, 0, 0, 0], [[], [], [], []],
                                                                                  [[], []])
    assert quorvan.saved_trick_winner is None and quorvan.saved_hands is None
    assert quorvan.suit_empty_players == {"♠": [], "♥": [], "♣": [], "♦": [], "TRUMP": []}
    assert (quorvan.called_suit, quorvan.is_anti_called, quorvan.anti_called_trump_value) == (None, False, 0)
    assert (quorvan.is_auto_play, quorvan.is_game_over, quorvan.is_partner_revealed) == (False, False, False)
    assert (quorvan.trick_history, quorvan.anti_player_able_list, quorvan.defense_team) == ([], {}, [])
    assert isinstance(quorvan.shutdown_flag, threading.Event) and not quorvan.shutdown_flag.is_set()
    assert quorvan.records_popup is None and quorvan.warning_popup_OK is None


def test_table_seats_start_as_the_default_seats(quorvan):
    assert quorvan.table_seats == quorvan.table_seats_default == {
        str(seat): {"user_id": None, "nickname": f"Player_{seat}", "avatar": avatar, "title_level": None}
        for seat, avatar in enumerate(["avatar_47.zip", "avatar_22.zip", "avatar_48.zip", "avatar_26.zip"])}
    assert list(quorvan.table_seats["0"]) == ["user_id", "nickname", "avatar", "title_level"]
    assert (quorvan.my_seat_no, quorvan.is_table_host) == (None, False)


def test_player_records_are_a_copy_of_the_defaults(quorvan):
    assert quorvan.player_records == quorvan.player_records_default == {
        "current_level": 1, "current_exp": 0, "next_level_exp": 150, "current_title_level": 0,
        "total_winning_rounds": 0, "total_losing_rounds": 0, "best_winning_score": 0, "worst_losing_score": 0}
    quorvan.player_records["current_exp"] = 99
    assert quorvan.player_records_default["current_exp"] == 0


@pytest.mark.parametrize("my_seat, mapping", [
    (None, {0: None, 3: None}),
    (2, {2: 0, 3: 1, 0: 2, 1: 3, "2": 0, "0": 2}),
    (0, {0: 0, 1: 1, 2: 2, 3: 3}),
    (3, {0: 1, 1: 2, 2: 3, 3: 0}),
])
def test_seat_mapping(quorvan, monkeypatch, my_seat, mapping):
    monkeypatch.setattr(quorvan, "my_seat_no", my_seat)
    assert {seat: quorvan.seat_no_to_player_no(seat) for seat in mapping} == mapping
    assert quorvan.seat_no_to_player_no(None) is None


def test_card_pictures_and_sizes(quorvan):
    assert quorvan.suit_icons == {"♠": "spade.png", "♥": "heart.png", "♣": "club.png", "♦": "diamond.png",
                                  "BJ": "BJ2.png", "RJ": "RJ2.png", None: "empty.png"}
    assert quorvan.suit_index == {"♠": 1, "♥": 2, "♣": 3, "♦": 4}
    assert quorvan.suit_and_jokers == ["♠", "♥", "♣", "♦", "BJ", "RJ"]
    assert quorvan.EMPTY_IMAGE.endswith("images/empty.png") and quorvan.CARD_BACK.endswith("images/cardback.png")
    dp, sp = quorvan.dp, quorvan.sp
    assert (quorvan.CARD_DISPLAY_SCALE, quorvan.SPACING_SIZE) == (0.8, 10)
    assert (quorvan.FONT_SIZE, quorvan.CARD_WIDTH, quorvan.CARD_HEIGHT) == (sp(12.5), dp(65), dp(75))
    assert (quorvan.overlap_step_width, quorvan.overlap_step_height) == (dp(15), dp(22.5))
    assert (quorvan.DESIRED_WINDOW_SIZE, quorvan.INITIAL_WINDOW_SIZE) == ((dp(1600), dp(1200)), (dp(800), dp(600)))
    assert quorvan.RUNNING_WINDOW_SIZE == (800, 600)
