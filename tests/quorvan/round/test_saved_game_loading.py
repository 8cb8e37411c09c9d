"""Loading a saved round: the checks before anything is touched, the load count, the restore."""
import copy
import json
import random

import pytest

from quorvan.round.helpers import wait_until


def saved_record(quorvan, seed=5):
    deck = quorvan.create_deck(2)
    random.Random(seed).shuffle(deck)
    as_lists = [[rank, suit] for rank, suit in deck]
    history = [[[seat, [as_lists[seat]]] for seat in (1, 2, 3, 0)]]
    return {
        "game_state_id": "Quorv-Player-1700000000", "is_called": True, "called_suit": "♥", "host_player": 1,
        "is_anti_called": False, "anti_called_trump": None, "bottom_cards": as_lists[100:108],
        "trump_rank": "7", "trump_suit": "♥", "saved_scores": [0, 10, 0, 5],
        "saved_hands": [as_lists[4 + 24 * s:4 + 24 * (s + 1)] for s in range(4)],
        "saved_partners": [[2], [3], [0], [1]], "saved_teams": [[1, 3], [0, 2]], "saved_trick_winner": 2,
        "trick_history": history, "is_partner_revealed": False,
        "suit_empty_players": {"♠": [], "♥": [2], "♣": [], "♦": [], "TRUMP": []},
    }


class FakeServer:
    def __init__(self, record=None, stores=True):
        self.record, self.stores, self.updates = record, stores, []

    def get_game_state(self):
        return copy.deepcopy(self.record)

    def update_game_state(self, game_state_id=None, load_count=None, game_state_total_score=None):
        self.updates.append(load_count)
        if not self.stores:
            return None
        self.record["game_state_load_count"] = load_count
        return {"ok": True}


@pytest.fixture
def loading(quorvan, table, rounds, clock, monkeypatch):
    started = []
    monkeypatch.setattr(quorvan, "play_game_with_gui", lambda rounds=1: started.append(quorvan.saved_hands))
    quorvan.IS_LOGGED_IN = True
    quorvan.MAX_LOAD_COUNT = 3
    record = saved_record(quorvan)
    quorvan.save_game_state(record)
    server = FakeServer({"game_state_id": record["game_state_id"], "game_state_load_count": 0,
                         "game_state_total_score": 35})
    quorvan.api_client = server
    # The round in play, which a refused load must leave running and untouched.
    quorvan.GameScreen.host_player = 3
    quorvan.saved_hands = [["round in play"]]
    rounds.set_pace(1.0)
    rounds.start_round_thread(lambda: rounds.sleep(60))

    class Loading:
        pass

    state = Loading()
    state.record, state.server, state.started, state.table = record, server, started, table

    def press():
        quorvan.load_game(None)
        clock.step(0.15)
        clock.step(0.6)

    state.press = press
    return state


def assert_round_untouched(quorvan, rounds):
    assert quorvan.GameScreen.host_player == 3 and quorvan.saved_hands == [["round in play"]]
    assert rounds.live_round_threads() == 1


def message(table):
    return table.root.message_label.text


@pytest.mark.parametrize("case, shown", [
    ("no file", "No saved game state found."),
    ("signed out", "Please log in first."),
    ("server unreachable", "Cannot retrieve saved game state."),
    ("other id", "Game state does not match the saved one."),
    ("no id on either side", "Game state does not match the saved one."),
    ("count not stored", "Cannot update the saved game state on the server."),
    ("damaged", "The saved game state is damaged and cannot be loaded."),
])
def test_a_refused_load_leaves_the_round_as_it_was(quorvan, loading, rounds, user_home, case, shown):
    if case == "no file":
        quorvan.save_game_state({})
        quorvan.load_game_state = lambda default=None: None
    elif case == "signed out":
        quorvan.IS_LOGGED_IN = False
    elif case == "server unreachable":
        loading.server.record = None
    elif case == "other id":
        loading.server.record["game_state_id"] = "Quorv-Player-1"
    elif case == "no id on either side":
        del loading.server.record["game_state_id"]
        quorvan.save_game_state({k: v for k, v in loading.record.items() if k != "game_state_id"})
    elif case == "count not stored":
        loading.server.stores = False
    elif case == "damaged":
        broken = dict(loading.record, host_player=7)
        quorvan.save_game_state(broken)
    loading.press()
    assert message(loading.table) == shown
    assert_round_untouched(quorvan, rounds)
    assert loading.started == []


@pytest.mark.parametrize("count, accepted", [(23, True), (24, False)])
def test_the_limit_holds_past_its_allowance(quorvan, loading, rounds, count, accepted):
    loading.server.record["game_state_load_count"] = count
    loading.press()
    if accepted:
        assert loading.server.updates == [count + 1]
        wait_until(lambda: loading.started)
        assert loading.started[0] == loading.record["saved_hands"]
    else:
        assert loading.server.updates == []
        popups = [args for name, args in loading.table.calls if name == "open_warning_popup"]
        assert popups == [("Cannot Load Saved Game",
                           f"The saved game state has been loaded {count} times, \nand cannot be loaded again.")]
        assert message(loading.table) == "Verifying saved game state..."
        assert_round_untouched(quorvan, rounds)


def test_an_accepted_load_restores_the_round_and_resumes_it(quorvan, loading, rounds, caplog):
    loading.server.record["game_state_load_count"] = 3
    loading.press()
    wait_until(lambda: loading.started)
    assert "Saved game state has been loaded 3 times, max load count is 3." in caplog.messages
    assert message(loading.table) == "The saved game state has been loaded 4 times."
    assert loading.server.updates == [4]
    record = loading.record
    assert quorvan.GameScreen.total_attack_score == 35
    assert quorvan.GameScreen.host_player == 1 and quorvan.GameScreen.trump_suit == "♥"
    assert quorvan.saved_hands == record["saved_hands"] and quorvan.saved_trick_winner == 2
    assert quorvan.trick_history == record["trick_history"]
    assert quorvan.suit_empty_players == record["suit_empty_players"]
    assert quorvan.GameScreen.game_state is None


def test_a_record_without_the_total_resumes_with_no_points(quorvan, loading):
    del loading.server.record["game_state_total_score"]
    loading.press()
    wait_until(lambda: loading.started)
    assert quorvan.GameScreen.total_attack_score == 0


def _mutations():
    def set_(key, value):
        return lambda r: r.__setitem__(key, value)

    def drop(key):
        return lambda r: r.pop(key)

    def hand_card(value):
        return lambda r: r["saved_hands"][0].__setitem__(0, value)

    return [
        ("not an object", lambda r: r.clear() or r.update({"0": []})),
        ("seat out of range", set_("host_player", 4)),
        ("seat as text", set_("saved_trick_winner", "2")),
        ("flag not a bool", set_("is_called", "yes")),
        ("unknown suit", set_("trump_suit", "♤")),
        ("trump rank changed", set_("trump_rank", "8")),
        ("three hands", lambda r: r["saved_hands"].pop()),
        ("a card that is no card", hand_card(["7", "BJ"])),
        ("a card as text", hand_card("7♠")),
        ("a card duplicated", lambda r: r["saved_hands"][0].__setitem__(0, list(r["saved_hands"][1][0]))),
        ("a card missing", lambda r: r["saved_hands"][0].pop()),
        ("seven bottom cards", lambda r: r["bottom_cards"].pop()),
        ("scores not four", set_("saved_scores", [0, 0, 0])),
        ("negative score", set_("saved_scores", [0, -5, 0, 0])),
        ("one team", set_("saved_teams", [[1, 3]])),
        ("void record without trump", lambda r: r["suit_empty_players"].pop("TRUMP")),
        ("void record dropped", drop("suit_empty_players")),
        ("hands dropped", drop("saved_hands")),
        ("a seat playing twice", lambda r: r["trick_history"][0].__setitem__(1, [1, r["trick_history"][0][1][1]])),
    ]


@pytest.mark.parametrize("name, change", _mutations(), ids=[m[0] for m in _mutations()])
def test_a_damaged_record_is_refused(quorvan, name, change):
    record = saved_record(quorvan)
    change(record)
    quorvan.IS_LOGGED_IN = True
    quorvan.load_game_state = lambda default=None: json.loads(json.dumps(record))
    quorvan.GameScreen.game_app = type("App", (), {"root": type("Root", (), {})()})()
    quorvan.GameScreen.game_app.root.message_label = type("Label", (), {"text": ""})()
    quorvan.load_game(None)
    assert quorvan.GameScreen.game_app.root.message_label.text == (
        "The saved game state is damaged and cannot be loaded.")
