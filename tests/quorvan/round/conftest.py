"""Fixtures of the round tests: a stand-in table, recording table operations, fast rounds.

table
    GameScreen.game_app is a screen whose root carries the named widgets the round uses, as
    plain objects with `text` and `disabled`; every GameScreen operation the round calls is
    replaced by a recorder (table.calls holds (name, args) in the order they ran on the UI
    thread). Module functions of other areas (records, popups) are recorders too.
rounds (tests/quorvan/conftest.py)
    Rounds at a fast pace, stopped and waited for after the test.
engine
    Rounds on auto play on that table; the person, as host, buries the last eight cards.
real_save
    A saved round as the game writes it: a copy of the record of a seeded round on auto play,
    taken at the start of its seventh trick and read back from JSON.
single_player_table
    The real single-player screen on the window as the active table (GameScreen.game_app),
    the server reachable, and stand-ins for the areas the round calls by name that may be missing.
"""
import copy
import json
import threading
import types

import pytest

from quorvan.round.helpers import MODULE_OPERATIONS, SCREEN_OPERATIONS, Table, Widget, play_round, records_taken


@pytest.fixture
def table(quorvan, monkeypatch):
    fake = Table()
    screen = quorvan.GameScreen
    screen.game_app = types.SimpleNamespace(root=fake.root)

    def recorder(name):
        def record(*args, **kwargs):
            fake.calls.append((name, args + tuple(kwargs.values())))
        return record

    for name in SCREEN_OPERATIONS:
        setattr(screen, name, staticmethod(recorder(name)))
    screen.replay_tricks = staticmethod(recorder("replay_tricks"))
    screen.check_baguo = staticmethod(lambda hand, called_suit, trump_rank:
                                      hand.count((trump_rank, called_suit)) == 2)
    for name in MODULE_OPERATIONS:
        monkeypatch.setattr(quorvan, name, recorder(name), raising=False)
    monkeypatch.setattr(quorvan, "update_player_records", lambda won, is_1v3: (False, False), raising=False)
    monkeypatch.setattr(quorvan, "is_connected", lambda timeout=3: True)
    quorvan.records_popup = None
    return fake


@pytest.fixture
def engine(quorvan, table, rounds, monkeypatch):
    screen = quorvan.GameScreen
    counter_calls = []

    def anti_calling(bots, host_player, round=1):
        counter_calls.append(round)
        return bots, list(screen.bottom_cards)

    def assign_bottom(to_hide=False):
        table.calls.append(("hideshow_assign_button", (to_hide,)))
        if to_hide:
            return

        def press():
            human = screen.human_player
            for card in human.hand[-8:]:
                button = Widget("card")
                button.card = card
                human.selected_cards.append(button)
            human.ready_to_assign_bottom.set()

        threading.Timer(0.05, press).start()

    screen.anti_calling = staticmethod(anti_calling)
    monkeypatch.setattr(quorvan, "hideshow_assign_button", assign_bottom)
    quorvan.is_auto_play = True
    for name in ("play_message_0", "wait_anti_call_message", "no_anti_call_message", "reveal_called_card_message",
                 "partner_revealed_message", "protect_host_message_f", "protect_host_message_s",
                 "player_partner_text_1", "player_partner_text_2", "baguo_message", "player_host_text"):
        setattr(quorvan, name, name)
    quorvan.suit_names = {"♠": "spades", "♥": "hearts", "♣": "clubs", "♦": "diamonds"}
    return type("Engine", (), {"counter_calls": counter_calls, "table": table})


# Areas that may not have landed yet; the round calls them by name.
STAND_INS = {
    "open_records_popup": lambda is_in_winning_team, language="ENG": None,
    "update_records_popup": lambda is_level_up, is_title_level_up: None,
    "update_player_records": lambda is_in_winning_team, is_1v3: (False, False),
    "open_login_popup": lambda instance=None: None,
}


@pytest.fixture
def single_player_table(quorvan, on_window, rounds, monkeypatch):
    for name, stand_in in STAND_INS.items():
        if not hasattr(quorvan, name):
            monkeypatch.setattr(quorvan, name, stand_in, raising=False)
    monkeypatch.setattr(quorvan, "is_connected", lambda timeout=3: True)
    screen = on_window(quorvan.SinglePlayerScreen(name="single_player"))
    quorvan.GameScreen.game_app = screen
    return screen


REAL_SAVE_SEED = 3
_real_save = {}


def _take_real_save(quorvan):
    def at_the_seventh_trick(record):
        if len(record["trick_history"]) == 6:
            quorvan.shutdown_flag.set()  # the rest of the round is not needed

    with records_taken(quorvan, at_the_seventh_trick) as taken:
        play_round(quorvan, REAL_SAVE_SEED)
    quorvan.shutdown_flag.clear()
    return next(record for record in taken if len(record["trick_history"]) == 6)


@pytest.fixture
def real_save(quorvan, engine):
    if "record" not in _real_save:
        _real_save["record"] = _take_real_save(quorvan)
    return copy.deepcopy(_real_save["record"])
