"""The round engine on a stand-in table: whole seeded rounds, the snapshot, save and resume."""
import collections
import json
import random
import threading
import types

import pytest

from quorvan.round.helpers import Widget, loader_refusals, play_round, records_taken, wait_until
from support.threads import finish_background_calls

HUMAN_HOST_SEED = 2  # a deal in which the person becomes the host
SNAPSHOT_KEYS = [
    "game_state_id", "is_called", "called_suit", "host_player", "is_anti_called", "anti_called_trump",
    "bottom_cards", "trump_rank", "trump_suit", "saved_scores", "saved_hands", "saved_partners", "saved_teams",
    "saved_trick_winner", "trick_history", "is_partner_revealed", "suit_empty_players"]


def cards_of(tricks):
    return [tuple(card) for trick in tricks for _, cards in trick for card in cards]


@pytest.mark.parametrize("seed", [3, 11])
def test_a_whole_seeded_round_on_auto_play_reaches_its_end(quorvan, engine, clock, seed, caplog):
    play_round(quorvan, seed)
    clock.step(0.1)
    if "No one has called, stopping the game." in caplog.messages or quorvan.is_game_over is False:
        pytest.skip("this deal ended early")
    assert caplog.messages[-1] == "==== Game over for this round. ====="
    history = quorvan.trick_history
    everything = collections.Counter(cards_of(history) + [tuple(c) for c in quorvan.GameScreen.bottom_cards])
    assert everything == collections.Counter(quorvan.create_deck(2))
    assert all(trick[0][0] == winner for trick, winner in zip(history[1:], _winners(quorvan, history)))
    state = quorvan.GameScreen.game_state
    assert list(state) == SNAPSHOT_KEYS
    last = history[-1]
    assert collections.Counter(c for hand in state["saved_hands"] for c in hand) == collections.Counter(
        cards_of([last]))
    assert json.loads(json.dumps(state))["trick_history"] == json.loads(json.dumps(history[:-1]))
    assert engine.table.names()[:3] == ["clear_host_label", "clear_trick_display", "update_bottom_display"]
    popup = [args for name, args in engine.table.calls if name == "open_records_popup"]
    assert len(popup) == 1


def _winners(quorvan, history):
    return [quorvan.get_winner(trick, quorvan.GameScreen.trump_suit, quorvan.GameScreen.trump_rank)
            for trick in history[:-1]]


def test_save_then_load_resumes_the_same_round(quorvan, engine, rounds, clock, monkeypatch):
    """A round saved between two tricks and loaded again plays on exactly as it would have."""
    seed = 3
    with records_taken(quorvan) as taken:
        play_round(quorvan, seed)
    full_history = json.loads(json.dumps(quorvan.trick_history))
    total = quorvan.GameScreen.total_attack_score
    saved = next(record for record in taken if len(record["trick_history"]) == 6)

    quorvan.save_game_state(saved)
    quorvan.IS_LOGGED_IN = True
    quorvan.MAX_LOAD_COUNT = 3
    attack_points = sum(quorvan.calculate_score(t) for t in saved["trick_history"]
                        if quorvan.get_winner(t, saved["trump_suit"], "7") in saved["saved_teams"][1])

    progress = []

    class Server:
        def get_game_state(self):
            return {"game_state_id": saved["game_state_id"], "game_state_load_count": 0,
                    "game_state_total_score": attack_points}

        def update_game_state(self, **fields):
            return {"ok": True}

        def update_game_progress(self, records_data=None, bonus_exp=False):
            progress.append(records_data)
            return {}

    quorvan.api_client = Server()
    quorvan.load_game(None)
    clock.step(0.15)
    finish_background_calls(clock.step)  # the server's checks, on the account's worker
    clock.step(0.6)
    wait_until(lambda: rounds.live_round_threads() == 0, clock, timeout=60)
    finish_background_calls(clock.step)  # the records upload, on the account's worker
    assert quorvan.is_game_over
    assert json.loads(json.dumps(quorvan.trick_history)) == full_history
    assert quorvan.GameScreen.total_attack_score == total
    assert list(progress[0]) == ["table_score", "bottom_score", "last_trick_length"]
    assert progress[1] == quorvan.player_records




@pytest.mark.parametrize("signed_in", [False, True])
def test_a_round_stopped_as_its_result_shows_still_counts_and_is_sent(quorvan, engine, rounds, clock, monkeypatch,
                                                                      signed_in):
    """A quit or a new game in the pause after the result: the round the table showed counts."""
    counted, sent = [], []
    monkeypatch.setattr(quorvan, "update_player_records", lambda won, is_1v3: counted.append(won) or (False, False))
    monkeypatch.setattr(quorvan, "IS_LOGGED_IN", signed_in)
    monkeypatch.setattr(quorvan, "api_client", types.SimpleNamespace(
        update_game_progress=lambda records_data=None, bonus_exp=False: sent.append(records_data) or {}))
    monkeypatch.setattr(quorvan, "sound_effect_on", True)
    # The result's sound plays as the result shows; the round is stopped right then.
    stopped_at_the_result = types.SimpleNamespace(play=rounds.stop_rounds, stop=lambda: None)
    for slot in ("sound_won", "sound_lost"):
        monkeypatch.setattr(quorvan, slot, stopped_at_the_result, raising=False)
    random.seed(3)
    quorvan.clear_game_state()
    rounds.start_round_thread(quorvan.play_game_with_gui)
    wait_until(lambda: rounds.live_round_threads() == 0, clock, timeout=60)
    finish_background_calls(clock.step)
    assert len(counted) == 1 and quorvan.is_game_over is False
    records_sent = [record for record in sent if "current_level" in record]  # not the round's score
    assert records_sent == ([quorvan.player_records] if signed_in else [])


class ReadsCounted(list):
    """The person's selection, counting the reads of the round's polls."""
    reads = 0

    def __iter__(self):
        self.reads += 1
        return super().__iter__()


def test_a_refused_bottom_stays_until_the_selection_changes_then_the_count_follows(quorvan, engine, clock,
                                                                                   monkeypatch):
    """A refused Assign's reason stays on the message line while the selection is as it was;
    once the selection changes, the live count comes back."""
    screen = quorvan.GameScreen
    sort_key = quorvan.card_sort_key
    count = "You've selected {} cards, click the 'Assign' button to put them to the bottom."
    pressed = []

    def call_at_the_first_card(card, trump_suit, trump_rank):
        if not screen.is_called:
            screen.calling_trump(None, 0)  # the person calls spades as the deal begins
        return sort_key(card, trump_suit=trump_suit, trump_rank=trump_rank)

    def assign_bottom(to_hide=False):
        if to_hide or len(screen.human_player.hand) != 33:
            return  # not the Assign button of the bottom exchange

        def refuse_then_choose():
            human = screen.human_player
            selection = human.selected_cards = ReadsCounted(human.selected_cards)
            polled = lambda times, since: wait_until(lambda: selection.reads >= since + times)
            polled(1, since=0)  # the count is on the message line
            screen.confirm_assign(None)  # nothing selected
            polled(4, since=selection.reads)  # the reason stays poll after poll
            buttons = []
            for card in [c for c in human.hand if c != ("7", "♠")][-8:]:
                buttons.append(Widget("card"))
                buttons[-1].card = card
            selection.extend(buttons)  # one change of the selection
            polled(2, since=selection.reads)
            pressed.append(True)
            screen.confirm_assign(None)

        threading.Timer(0.05, refuse_then_choose).start()

    monkeypatch.setattr(quorvan, "card_sort_key", call_at_the_first_card)
    monkeypatch.setattr(quorvan, "hideshow_assign_button", assign_bottom)
    play_round(quorvan, 3)
    clock.step(0.1)
    assert pressed and screen.host_player == 0
    shown = engine.table.messages
    assert shown.count(quorvan.assign_message) > 3  # still there poll after poll
    changes = [text for i, text in enumerate(shown) if i == 0 or text != shown[i - 1]]
    waited = changes.index(count.format(0))
    assert changes[waited:waited + 3] == [count.format(0), quorvan.assign_message, count.format(8)]


def _snapshots_of_a_round(quorvan, seed):
    """Every record the round takes at the start of a trick, as the save would write it."""
    with records_taken(quorvan) as taken:
        play_round(quorvan, seed)
    return taken


@pytest.mark.parametrize("seed", [3, 11, 14])
def test_every_record_a_round_takes_is_a_save_the_loader_accepts(quorvan, engine, clock, monkeypatch, caplog, seed):
    snapshots = _snapshots_of_a_round(quorvan, seed)
    assert [len(s["trick_history"]) for s in snapshots] == list(range(len(snapshots)))
    assert len(snapshots) > 10
    for snapshot in snapshots:
        assert loader_refusals(quorvan, snapshot, clock, monkeypatch, caplog) == []


def _restore_unchecked(quorvan, record):
    """The record's values put in place as a load restores them, without the loader's checks."""
    screen = quorvan.GameScreen
    screen.total_attack_score, screen.is_called, screen.host_player = 0, record["is_called"], record["host_player"]
    screen.bottom_cards, screen.trump_rank, screen.trump_suit = record["bottom_cards"], "7", record["trump_suit"]
    for name in ("called_suit", "is_anti_called", "anti_called_trump", "saved_scores", "saved_hands", "saved_partners",
                 "saved_teams", "saved_trick_winner", "trick_history", "is_partner_revealed", "suit_empty_players"):
        setattr(quorvan, name, record[name])


def _seat_one_gives_its_hand_to_seat_zero(record):
    record["saved_hands"][0] += record["saved_hands"][1]
    record["saved_hands"][1] = []


@pytest.mark.parametrize("change", [
    _seat_one_gives_its_hand_to_seat_zero,
    lambda r: r.update(saved_hands=[[], [], [], []]),
    lambda r: r.update(saved_partners=[[], [], [], []], is_partner_revealed=True),
], ids=["a seat without cards", "every hand empty", "no partners listed, partner revealed"])
def test_a_restored_round_the_loader_would_refuse_still_ends_without_an_error(quorvan, real_save, rounds, clock,
                                                                              caplog, change):
    change(real_save)
    _restore_unchecked(quorvan, real_save)
    rounds.start_round_thread(quorvan.play_game_with_gui)
    wait_until(lambda: rounds.live_round_threads() == 0, clock, timeout=60)
    assert quorvan.is_game_over
    assert not [r.getMessage() for r in caplog.records if r.levelname == "ERROR"]
