"""Fixtures of the round tests: a stand-in table, recording table operations, fast rounds.

table
    GameScreen.game_app is a screen whose root carries the named widgets the round uses, as
    plain objects with `text` and `disabled`; every GameScreen operation the round calls is
    replaced by a recorder (table.calls holds (name, args) in the order they ran on the UI
    thread). Module functions of other areas (records, popups) are recorders too.
rounds
    Rounds at a fast pace (round_control.set_pace), stopped and waited for after the test.
"""
import types

import pytest

from quorvan.round.helpers import MODULE_OPERATIONS, SCREEN_OPERATIONS, Table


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
def rounds(quorvan):
    control = quorvan._round_control
    control.set_pace(0.01)
    yield control
    control.stop_rounds()
    assert control.wait_for_stopped_rounds(10.0)
    quorvan.shutdown_flag.clear()
    control.set_pace(1.0)
