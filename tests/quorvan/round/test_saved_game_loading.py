"""Loading a saved round: the checks before anything is touched, the load count, the restore."""
import copy
import json
import os
import threading
import time
import types

import pytest
from QuorvCode import savedata

from quorvan.round.helpers import wait_until
from support.threads import finish_background_calls


class FakeServer:
    def __init__(self, record=None, stores=True):
        self.record, self.stores, self.updates = record, stores, []
        self.gates, self.asked = {}, []  # a call named in gates answers once its event is set

    def _answer_when_let(self, name):
        self.asked.append(name)
        if name in self.gates:
            self.gates[name].wait(5)

    def get_game_state(self):
        self._answer_when_let("get_game_state")
        return copy.deepcopy(self.record)

    def update_game_state(self, game_state_id=None, load_count=None, game_state_total_score=None):
        self._answer_when_let("update_game_state")
        self.updates.append(load_count)
        if not self.stores:
            return None
        self.record["game_state_load_count"] = load_count
        return {"ok": True}


@pytest.fixture
def loading(quorvan, real_save, table, rounds, clock, monkeypatch):
    started = []
    monkeypatch.setattr(quorvan, "play_game_with_gui", lambda rounds=1: started.append(quorvan.saved_hands))
    quorvan.IS_LOGGED_IN = True
    quorvan.MAX_LOAD_COUNT = 3
    record = real_save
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
        finish_background_calls(clock.step)  # the server's checks, on the account's worker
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
        os.remove(savedata.game_state_path())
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
    assert quorvan.GameScreen.host_player == record["host_player"]
    assert quorvan.GameScreen.trump_suit == record["trump_suit"]
    assert quorvan.saved_hands == record["saved_hands"]
    assert quorvan.saved_trick_winner == record["saved_trick_winner"]
    assert quorvan.trick_history == record["trick_history"]
    assert quorvan.suit_empty_players == record["suit_empty_players"]
    assert quorvan.GameScreen.game_state is None


@pytest.mark.parametrize("held_call, counted", [("get_game_state", []), ("update_game_state", [1])])
@pytest.mark.parametrize("meanwhile", ["New pressed", "signed out"])
def test_an_answer_that_comes_after_new_or_a_sign_out_touches_nothing(quorvan, loading, rounds, clock, caplog,
                                                                      held_call, counted, meanwhile):
    """The table keeps drawing while the server is asked; what the player did meanwhile stands."""
    gate = loading.server.gates[held_call] = threading.Event()
    quorvan.load_game(None)
    clock.step(0.15)
    wait_until(lambda: held_call in loading.server.asked, clock)
    if meanwhile == "New pressed":
        quorvan.start_new_game(None)
    else:
        quorvan.IS_LOGGED_IN = False
    gate.set()
    finish_background_calls(clock.step)
    clock.step(0.6)
    if meanwhile == "New pressed":
        wait_until(lambda: loading.started, clock)
        assert loading.started == [None]  # the new round's, dealt afresh
    else:
        assert_round_untouched(quorvan, rounds)
        assert loading.started == []
    assert loading.server.updates == counted
    assert [m for m in caplog.messages if m.startswith("The saved game is not loaded")] == [
        "The saved game is not loaded: %s meanwhile." % (
            "another round took the table" if meanwhile == "New pressed" else "the player signed out")]


@pytest.mark.parametrize("held_call", ["get_game_state", "update_game_state"])
def test_a_second_press_while_the_server_is_asked_loads_nothing_more(quorvan, loading, clock, held_call):
    gate = loading.server.gates[held_call] = threading.Event()
    quorvan.load_game(None)
    clock.step(0.15)
    wait_until(lambda: held_call in loading.server.asked, clock)
    quorvan.load_game(None)
    clock.step(0.15)
    gate.set()
    finish_background_calls(clock.step)
    clock.step(0.6)
    wait_until(lambda: loading.started, clock)
    assert loading.server.asked == ["get_game_state", "update_game_state"]
    assert loading.server.updates == [1] and len(loading.started) == 1
    assert message(loading.table) == "The saved game state has been loaded 1 times."


@pytest.mark.parametrize("server_names", ["the file before", "the file"])
def test_a_load_after_a_save_cut_short_resumes_the_round_the_server_names(quorvan, loading, server_names):
    """A save cut short (a quit, a crash) wrote its file and left the one before it aside."""
    path = savedata.game_state_path()
    aside = os.path.join(os.path.dirname(path), "." + os.path.basename(path) + ".before")
    os.replace(path, aside)
    cut_short = dict(loading.record, game_state_id="Quorv-Player-cut-short")
    quorvan.save_game_state(cut_short)
    resumed = loading.record if server_names == "the file before" else cut_short
    loading.server.record["game_state_id"] = resumed["game_state_id"]
    loading.press()
    wait_until(lambda: loading.started)
    assert loading.server.updates == [1]
    assert quorvan.load_game_state() == resumed and not os.path.exists(aside)


def test_a_record_without_the_total_resumes_with_no_points(quorvan, loading):
    del loading.server.record["game_state_total_score"]
    loading.press()
    wait_until(lambda: loading.started)
    assert quorvan.GameScreen.total_attack_score == 0


def _cards_of_seat(record, seat):
    """The 25 cards a seat was left with after the bottom: what it played, then its hand."""
    played = [card for trick in record["trick_history"] for who, cards in trick if who == seat for card in cards]
    return played + record["saved_hands"][seat]


def _as_one_card_tricks(quorvan):
    """Every seat plays its own 25 cards one by one, in turn and each trick led by its winner, so
    the tricks, scores and leader agree and only the four empty hands are impossible."""
    def change(record):
        left = {seat: _cards_of_seat(record, seat) for seat in range(4)}
        leader, scores, history = record["host_player"], [0, 0, 0, 0], []
        for number in range(25):
            trick = [[(leader + i) % 4, [left[(leader + i) % 4][number]]] for i in range(4)]
            frozen = [(seat, quorvan.freeze_cards(cards)) for seat, cards in trick]
            leader = quorvan.get_winner(frozen, record["trump_suit"], "7")
            scores[leader] += quorvan.calculate_score(frozen)
            history.append(trick)
        record.update(trick_history=history, saved_hands=[[], [], [], []], saved_scores=scores,
                      saved_trick_winner=leader)
    return change


class Replaced:
    """What a change gives back when it puts another value in the record's place."""

    def __init__(self, value):
        self.value = value


def _mutations(quorvan):
    def set_(key, value):
        return lambda r: r.__setitem__(key, value)

    def drop(key):
        return lambda r: r.pop(key)

    def hand_card(value):
        return lambda r: r["saved_hands"][0].__setitem__(0, value)

    def move_hand_card(source, target):
        return lambda r: r["saved_hands"][target].append(r["saved_hands"][source].pop())

    def first_trick(change):
        return lambda r: change(r["trick_history"][0])

    def give_hand(r):
        r["saved_hands"][0] += r["saved_hands"][1]
        r["saved_hands"][1] = []

    def three_plays(trick_record):
        seat, cards = trick_record["trick_history"][2].pop()
        trick_record["saved_hands"][seat] += cards

    def another_scores(r):
        r["saved_scores"][r["saved_trick_winner"]] += 5

    def another_suit_than_called(r):
        return next(suit for suit in quorvan.SUITS if suit != r["called_suit"])

    def first_follower_off_suit(r):
        """The first follower of the first trick plays a card of another suit from its hand and
        keeps the card of the lead's suit it played."""
        lead, (seat, cards) = r["trick_history"][0][0], r["trick_history"][0][1]
        suit_of = lambda card: quorvan.get_card_suit(tuple(card), r["trump_suit"], r["trump_rank"])
        lead_suit = suit_of(lead[1][0])
        hand = r["saved_hands"][seat]
        other = next(i for i, card in enumerate(hand) if suit_of(card) != lead_suit)
        followed = next(i for i, card in enumerate(cards) if suit_of(card) == lead_suit)
        hand[other], cards[followed] = cards[followed], hand[other]

    return [
        # What the record holds is not of its kind.
        ("a list, not an object", lambda r: Replaced([1, 2]), "the record is not an object"),
        ("an object without the round", lambda r: r.clear() or r.update({"0": []}), "host_player is not a seat"),
        ("seat out of range", set_("host_player", 4), "host_player is not a seat"),
        ("seat beyond 64 bits", set_("host_player", 2 ** 70), "host_player is not a seat"),
        ("seat as text", set_("saved_trick_winner", "2"), "saved_trick_winner is not a seat"),
        ("flag not a bool", set_("is_called", "yes"), "is_called is not true or false"),
        ("unknown suit", set_("trump_suit", "♤"), "trump_suit is not a suit or joker"),
        ("trump rank changed", set_("trump_rank", "8"), "trump_rank is not the trump rank"),
        ("three hands", lambda r: r["saved_hands"].pop(), "saved_hands are not four hands"),
        ("a card that is no card", hand_card(["7", "BJ"]), "a hand holds something that is not a card"),
        ("a card as text", hand_card("7♠"), "a hand holds something that is not a card"),
        ("a card duplicated", lambda r: r["saved_hands"][0].__setitem__(0, list(r["saved_hands"][1][0])),
         "the hands, the bottom and the tricks are not the two decks"),
        ("a card missing", lambda r: r["saved_hands"][0].pop(),
         "the hands, the bottom and the tricks are not the two decks"),
        ("seven bottom cards", lambda r: r["bottom_cards"].pop(), "bottom_cards are not eight cards"),
        ("scores not four", set_("saved_scores", [0, 0, 0]), "saved_scores are not four scores"),
        ("negative score", set_("saved_scores", [0, -5, 0, 0]), "saved_scores are not four scores"),
        ("a score beyond 64 bits", lambda r: r["saved_scores"].__setitem__(0, 2 ** 70),
         "saved_scores are not four scores"),
        ("one team", set_("saved_teams", [[1, 3]]), "saved_teams are not two teams"),
        ("void record without trump", lambda r: r["suit_empty_players"].pop("TRUMP"),
         "suit_empty_players is not the void record"),
        ("void record dropped", drop("suit_empty_players"), "suit_empty_players is not the void record"),
        ("hands dropped", drop("saved_hands"), "saved_hands are not four hands"),
        # Every card is there, but no round gets to this state.
        ("hands of 26 and 24 cards", move_hand_card(1, 0),
         "a hand does not hold what its seat has left of its cards"),
        ("one seat with 50 cards, one with none", give_hand,
         "a hand does not hold what its seat has left of its cards"),
        ("every hand empty after 25 one-card tricks", _as_one_card_tricks(quorvan), "a seat holds no card"),
        ("a play of one card and a play of two",
         first_trick(lambda t: t[1][1].append(t[0][1].pop()) if len(t[0][1]) > 1 else t[0][1].append(t[1][1].pop())),
         "the plays of trick 1 are not all of the lead's size"),
        ("a seat playing twice", first_trick(lambda t: t.__setitem__(1, [t[0][0], t[1][1]])),
         "trick 1 is not played in turn"),
        ("plays out of turn", first_trick(lambda t: t.__setitem__(slice(1, 3), [t[2], t[1]])),
         "trick 1 is not played in turn"),
        ("a trick of three plays", three_plays, "trick 3 does not have four plays"),
        ("the next trick led by another seat",
         lambda r: r.__setitem__("saved_trick_winner", (r["saved_trick_winner"] + 1) % 4),
         "the next trick is not led by the winner of the last"),
        ("scores that are not the points won", another_scores,
         "the scores are not the points of the tricks each seat won"),
        ("empty teams", set_("saved_teams", [[], []]), "the teams are not those the called card made"),
        ("teams swapped", lambda r: r["saved_teams"].reverse(), "the teams are not those the called card made"),
        ("four empty partner lists, partner revealed",
         lambda r: r.update(saved_partners=[[], [], [], []], is_partner_revealed=True),
         "the partners do not match the teams"),
        ("partners of other seats", lambda r: r["saved_partners"].reverse(), "the partners do not match the teams"),
        # The trump is not the one the call and the counter-call made.
        ("trump of another suit", lambda r: r.__setitem__("trump_suit", another_suit_than_called(r)),
         "the trump is not the one the call and the counter-call made"),
        ("trump a joker without a counter-call", set_("trump_suit", "BJ"),
         "the trump is not the one the call and the counter-call made"),
        ("no trump", set_("trump_suit", None), "the trump is not the one the call and the counter-call made"),
        ("not called", set_("is_called", False), "the round was never called"),
        ("no called suit", set_("called_suit", None), "the round was never called"),
        ("a counter-call without its trump", set_("is_anti_called", True),
         "the counter-call and its trump do not match"),
        ("a counter-call's trump without the counter-call", set_("anti_called_trump", "BJ"),
         "the counter-call and its trump do not match"),
        ("a follower keeping the lead's suit", first_follower_off_suit,
         "trick 1 has a play that does not follow the lead's suit"),
    ]


def _server_mutations():
    return [
        ("total beyond 64 bits", "game_state_total_score", 2 ** 70, "the server's total score is not a score"),
        ("total above all points", "game_state_total_score", 205, "the server's total score is not a score"),
        ("negative total", "game_state_total_score", -5, "the server's total score is not a score"),
        ("total as text", "game_state_total_score", "35", "the server's total score is not a score"),
        ("count beyond 64 bits", "game_state_load_count", 2 ** 70, "the server's load count is not a count"),
        ("negative count", "game_state_load_count", -1, "the server's load count is not a count"),
        ("count as text", "game_state_load_count", "2", "the server's load count is not a count"),
    ]


_MUTATION_NAMES = [m[0] for m in _mutations(None)]
_SERVER_MUTATION_NAMES = [m[0] for m in _server_mutations()]
DAMAGED = "The saved game state is damaged and cannot be loaded."


def write_saved_file(value):
    """The saved-game file holding `value`, written as the game writes its records."""
    with open(savedata.game_state_path(), "w", encoding="ascii") as file:
        file.write(json.dumps(value))


def assert_refused_as_damaged(quorvan, loading, rounds, caplog, reason):
    assert message(loading.table) == DAMAGED
    refusals = [m for m in caplog.messages if m.startswith("Saved game state refused: ")]
    assert len(refusals) == 1 and reason in refusals[0], refusals
    assert loading.server.updates == [] and loading.started == []
    assert_round_untouched(quorvan, rounds)
    assert not [r for r in caplog.records if r.levelname == "ERROR"]


def test_the_real_save_is_loaded(quorvan, loading, caplog):
    loading.press()
    wait_until(lambda: loading.started)
    assert loading.server.updates == [1]
    assert loading.started == [loading.record["saved_hands"]]
    assert not [m for m in caplog.messages if m.startswith("Saved game state refused")]


@pytest.mark.parametrize("name", _MUTATION_NAMES)
def test_a_damaged_or_impossible_record_is_refused_before_the_count_is_raised(quorvan, loading, rounds, caplog,
                                                                             name):
    [(_, change, reason)] = [m for m in _mutations(quorvan) if m[0] == name]
    record = copy.deepcopy(loading.record)
    outcome = change(record)
    write_saved_file(outcome.value if isinstance(outcome, Replaced) else record)
    loading.press()
    assert_refused_as_damaged(quorvan, loading, rounds, caplog, reason)


@pytest.mark.parametrize("content", [
    pytest.param(lambda text: text[:len(text) // 2].encode("ascii"), id="cut short"),
    pytest.param(lambda text: text.encode("utf-16"), id="utf-16"),
    pytest.param(lambda text: (text + "}garbage").encode("ascii"), id="trailing garbage"),
    pytest.param(lambda text: b"[" * 200_000 + b"]" * 200_000, id="200000 deep"),
    pytest.param(lambda text: b"null", id="null"),
])
def test_a_file_that_holds_no_readable_record_is_a_damaged_save(quorvan, loading, rounds, caplog, content):
    with open(savedata.game_state_path(), "wb") as file:
        file.write(content(json.dumps(loading.record)))
    loading.press()
    assert_refused_as_damaged(quorvan, loading, rounds, caplog, "the file holds no record that can be read")


@pytest.mark.parametrize("name", _SERVER_MUTATION_NAMES)
def test_a_server_record_no_save_can_have_is_refused_before_the_count_is_raised(quorvan, loading, rounds, caplog,
                                                                               name):
    [(_, key, value, reason)] = [m for m in _server_mutations() if m[0] == name]
    loading.server.record[key] = value
    loading.press()
    assert_refused_as_damaged(quorvan, loading, rounds, caplog, reason)


# How long the table leaves a notice to be read before the round's own lines replace it.
NOTICE_SECONDS = 2.0


@pytest.fixture
def round_writing_lines(quorvan, engine, real_save, rounds, clock):
    """A signed-in player's round in its tricks on auto play, its lines coming every few
    milliseconds; the real save in the file and on the server."""
    import random
    quorvan.IS_LOGGED_IN, quorvan.MAX_LOAD_COUNT = True, 3
    quorvan.save_game_state(real_save)
    server = FakeServer({"game_state_id": real_save["game_state_id"], "game_state_load_count": 0,
                         "game_state_total_score": 35})
    quorvan.api_client = server
    random.seed(5)
    quorvan.clear_game_state()
    rounds.set_pace(0.02)
    rounds.start_round_thread(quorvan.play_game_with_gui)
    wait_until(lambda: quorvan.GameScreen.game_state is not None, clock)
    return types.SimpleNamespace(record=real_save, server=server, label=engine.table.root.message_label)


def notice_row(text):
    """The first row of the message line: the notice while one holds the line."""
    return text.split("\n")[0]


@pytest.mark.parametrize("case, refusal", [
    ("no file", "No saved game state found."),
    ("damaged", DAMAGED),
    ("other id", "Game state does not match the saved one."),
])
def test_a_refusal_during_a_round_stays_as_long_as_a_notice_does(quorvan, round_writing_lines, rounds, clock,
                                                                 case, refusal):
    playing = round_writing_lines
    if case == "no file":
        os.remove(savedata.game_state_path())
    elif case == "damaged":
        quorvan.save_game_state(dict(playing.record, host_player=7))
    else:
        playing.server.record["game_state_id"] = "Quorv-Player-1"
    quorvan.load_game(None)
    wait_until(lambda: notice_row(playing.label.text) == refusal, clock)  # the server's answer comes on a worker
    shown_at, tricks = clock.now, len(quorvan.trick_history)
    while clock.now - shown_at < NOTICE_SECONDS - 0.1:
        clock.step(0.05)
        time.sleep(0.005)  # the round goes on meanwhile and posts its lines
        assert notice_row(playing.label.text) == refusal, f"replaced after {clock.now - shown_at:.2f} s"
    wait_until(lambda: notice_row(playing.label.text) != refusal, clock)
    assert clock.now - shown_at < NOTICE_SECONDS + 0.2  # then the round's line takes the place
    assert len(quorvan.trick_history) > tricks and rounds.live_round_threads() == 1


# What the deal below and the counter-call after it say on the message line, in their order.
DEAL_LINES = ["Player 2 called the card and is the host of this round.", "The rest of the cards are dealt."]
COUNTER_CALL_LINES = ["Player 1 anti-called trump suit: ♦", "Waiting for counter-calls..."]


@pytest.fixture
def calling_round(quorvan, table, rounds, clock, monkeypatch):
    """A single-player round's deal and a bot's counter-call run on the test's thread, so every
    line they post waits for the test's clock steps; Load can be pressed inside the deal."""
    from quorvan.round.helpers import arrange
    monkeypatch.setattr(quorvan, "random", types.SimpleNamespace(shuffle=lambda deck: None))
    monkeypatch.setattr(quorvan, "sound_effect_on", False)
    quorvan.player_host_text = "Host"
    quorvan.GameScreen.trump_rank = "7"
    hearts = [(rank, "♥") for rank in ("2", "3", "4", "5", "6")]
    deck = arrange(quorvan, {2: [("7", "♥")] + hearts})  # seat 2 calls with its sixth card
    seats = [quorvan.HumanPlayer(0, None, "7")] + [quorvan.RuleBasedBot(s, None, "7") for s in (1, 2, 3)]
    label = table.root.message_label

    def deal(press_at_first_card):
        sort_key = quorvan.card_sort_key

        def sorting(card, trump_suit, trump_rank):  # the deal sorts the person's hand after each card
            if press_at_first_card and len(seats[0].hand) == 1 and not pressed_at:
                press()
            return sort_key(card, trump_suit=trump_suit, trump_rank=trump_rank)
        monkeypatch.setattr(quorvan, "card_sort_key", sorting)
        _, bottom = quorvan.deal_cards_gui(deck, seats)
        monkeypatch.setattr(quorvan, "card_sort_key", sort_key)
        quorvan.GameScreen.bottom_cards = list(bottom)

    def counter_call():
        diamonds = [("7", "♦"), ("7", "♦")] + [(rank, "♦") for rank in ("2", "3", "4", "5", "6")]
        seats[1].hand = diamonds + [card for card in seats[1].hand if card[1] != "♦"][:18]
        monkeypatch.setattr(quorvan, "anti_player_able_list", {1: ["♦"]})
        quorvan.GameScreen.anti_calling(seats, 2, 1)

    frames, pressed_at = [], []

    def press():
        quorvan.load_game(None)
        if not pressed_at:
            playing.first_press_frame = len(frames)
        pressed_at.append(clock.now)
        frames.append((clock.now, label.text))

    def run_for(seconds):
        end = clock.now + seconds
        while clock.now < end - 1e-9:
            clock.step(0.05)
            frames.append((clock.now, label.text))

    playing = types.SimpleNamespace(deal=deal, counter_call=counter_call, press=press, run_for=run_for,
                                    frames=frames, pressed_at=pressed_at, label=label, shown=table.messages)
    return playing


@pytest.mark.parametrize("phases, refusal, presses", [
    (("deal",), "no file", 1),
    (("deal",), "damaged", 3),  # pressed every second
    (("deal", "counter-call"), "signed out", 3),
    (("counter-call",), "no file", 1),
    ((), "no file", 1),  # pressed after the deal: the deal's last line is covered
])
def test_the_round_lines_a_refusal_covers_or_that_come_while_it_is_held_are_shown_under_it(quorvan, calling_round, clock,
                                                                              phases, refusal, presses):
    shown = {"no file": "No saved game state found.", "damaged": DAMAGED, "signed out": "Please log in first."}
    if refusal == "no file":
        if os.path.lexists(savedata.game_state_path()):
            os.remove(savedata.game_state_path())
    else:
        with open(savedata.game_state_path(), "wb") as file:
            file.write(b"{cut")
    quorvan.IS_LOGGED_IN = refusal != "signed out"
    playing = calling_round
    playing.deal(press_at_first_card="deal" in phases)
    if "deal" not in phases:
        playing.run_for(0.05)  # the deal's lines come before the press
        playing.press()
    pressed_at = playing.pressed_at
    for _ in range(1, presses):
        playing.run_for(1.0)
        playing.press()
        if "counter-call" in phases and len(pressed_at) == 2:
            playing.counter_call()  # its lines come under the second refusal
    if "counter-call" in phases and presses == 1:
        playing.counter_call()
    playing.run_for(NOTICE_SECONDS + 0.5)

    since_first_press = playing.frames[playing.first_press_frame:]
    held = [text for at, text in since_first_press if at < pressed_at[-1] + NOTICE_SECONDS - 0.01]
    assert held and all(notice_row(text) == shown[refusal] for text in held), held
    # The deal's lines come under the refusal, or, dealt before the press, its last line is covered.
    expected = (DEAL_LINES if "deal" in phases else DEAL_LINES[-1:]) + \
        (COUNTER_CALL_LINES if "counter-call" in phases else [])
    under = [text.split("\n", 1)[1] for text in playing.shown if text.startswith(shown[refusal] + "\n")]
    assert [line for i, line in enumerate(under) if i == 0 or line != under[i - 1]] == expected
    # Once the refusal has had its time, the round's latest line has the line to itself.
    after = [text for at, text in playing.frames if at >= pressed_at[-1] + NOTICE_SECONDS]
    assert after and set(after) == {expected[-1]}, after
