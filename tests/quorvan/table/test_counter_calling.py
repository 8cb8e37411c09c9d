"""The counter-calling phase: four seats, the bots' rule, the human's 30 seconds, and stopping it.

Rounds run on a round thread at a hundredth of their pace while the test drives the clock.
"""
import time

import pytest

H, S, C, D = "♥", "♠", "♣", "♦"
PLAIN = ("2", "3", "4", "5", "6", "8", "9", "10", "J", "Q", "K", "A")
BOTTOM = [(rank, H) for rank in ("2", "3", "4", "5", "6", "8", "9", "10")]


def hand_of(*cards, avoid=()):
    """25 cards: `cards`, then plain cards (no 7, no joker) of suits other than `avoid`."""
    fill = [(rank, suit) for suit in (S, H, C, D) if suit not in avoid for rank in PLAIN] * 2
    return list(cards) + fill[:25 - len(cards)]


def potential(option, count):
    """A hand with `count` potential trumps under `option`: both calling cards, then more."""
    if option in ("BJ", "RJ"):
        return hand_of((option, option), (option, option), *[("7", s) for s in (S, C, D, S)][:count - 2])
    more = [(rank, option) for rank in PLAIN][:count - 2]
    return hand_of(("7", option), ("7", option), *more, avoid=(option,))


@pytest.fixture
def phase(quorvan, table, human, calls, monkeypatch, rounds):
    """The table after the host (seat `host`) buried the bottom with spades called."""
    monkeypatch.setattr(quorvan, "sound_effect_on", False)
    for name, value in (("anti_called_trump", None), ("anti_called_trump_value", 0),
                        ("last_anti_called_player", None), ("is_anti_called", False), ("called_suit", S)):
        monkeypatch.setattr(quorvan, name, value)
    popups, switches = calls("open_anticall_popup"), calls("hideshow_assign_button")
    screen = quorvan.GameScreen
    screen.is_called, screen.trump_suit, screen.trump_rank = True, S, "7"
    screen.bottom_cards = list(BOTTOM)
    screen.is_showing_bottom = 1
    shown = []
    table.message_label.bind(text=lambda label, text: shown.append(text))

    class Phase:
        seats = [human] + [quorvan.RuleBasedBot(seat, S, "7") for seat in (1, 2, 3)]
        messages = shown
        popup_calls = popups
        assign_switches = switches

        def able(self, **seats):
            monkeypatch.setattr(quorvan, "anti_player_able_list",
                                {int(name[1:]): list(options) for name, options in seats.items()})

        def start(self, host=0, round=1):
            return rounds.run(lambda: screen.anti_calling(self.seats, host, round))

        def run(self, host=0, round=1):
            done = self.start(host, round)
            rounds.pump(done.is_set)
            return rounds.outcome

        def pump(self, until):
            rounds.pump(until)

        @property
        def outcome(self):
            return rounds.outcome

    for seat in Phase.seats:
        seat.hand = hand_of()
    return Phase()


def counter_called_by(quorvan):
    return quorvan.last_anti_called_player, quorvan.anti_called_trump, quorvan.GameScreen.trump_suit


class TestBots:
    @pytest.mark.parametrize("option, trumps, counters", [
        ("BJ", 4, True), ("BJ", 3, False), ("RJ", 4, True), (D, 7, True), (D, 6, False), (H, 7, True),
    ])
    def test_a_bot_counter_calls_with_enough_potential_trumps(self, quorvan, phase, option, trumps, counters):
        phase.seats[2].hand = potential(option, trumps)
        phase.able(s2=[option])
        outcome = phase.run()
        bots, bottom = outcome["result"]
        assert bots is phase.seats
        if not counters:
            assert counter_called_by(quorvan) == (None, None, S) and bottom == BOTTOM
            assert quorvan.anti_player_able_list == {}
            return
        assert counter_called_by(quorvan) == (2, option, option) and quorvan.is_anti_called is True
        assert quorvan.anti_called_trump_value == quorvan.ANTI_CALL_SUIT_VALUE[option]
        assert len(bottom) == 8 and bottom == quorvan.GameScreen.bottom_cards and bottom is not quorvan.GameScreen.bottom_cards
        assert len(phase.seats[2].hand) == 25
        assert sorted(phase.seats[2].hand + bottom) == sorted(potential(option, trumps) + BOTTOM)
        assert quorvan.GameScreen.host_player is None  # the phase never changes the host
        assert f"Player 2 anti-called trump suit: {option}" in phase.messages
        assert (quorvan.wait_anti_call_message in phase.messages) is (option != "RJ")
        card = (option, option) if option in ("BJ", "RJ") else ("7", option)
        assert [image.card for image in phase_trick(quorvan, 2)] == [card, card]

    def test_the_weakest_stronger_option_first_and_the_rest_kept(self, quorvan, phase):
        phase.seats[1].hand = hand_of(("7", H), ("7", H), ("7", D), ("7", D), *[(r, H) for r in PLAIN[:4]],
                                      *[(r, D) for r in PLAIN[:4]], avoid=(H, D))
        phase.able(s1=[H, D])
        phase.run()
        assert counter_called_by(quorvan) == (1, D, D)
        assert quorvan.anti_player_able_list == {1: [H]}

    def test_options_no_stronger_than_the_latest_go_and_a_passing_bot_leaves(self, quorvan, phase, monkeypatch):
        monkeypatch.setattr(quorvan, "anti_called_trump_value", 3)
        monkeypatch.setattr(quorvan, "last_anti_called_player", 2)
        phase.seats[3].hand = hand_of(("7", C), ("7", C), ("7", S), ("7", S), avoid=(S, C))
        phase.able(s3=[S, C], s2=["RJ"])
        options = quorvan.anti_player_able_list[3]
        phase.run()
        assert options == [S] and quorvan.anti_player_able_list == {2: ["RJ"]}
        assert counter_called_by(quorvan) == (2, None, S)

    def test_pass_one_skips_the_host_and_pass_two_the_latest_counter_caller(self, quorvan, phase, monkeypatch):
        phase.seats[1].hand = potential("RJ", 4)
        phase.seats[2].hand = potential(D, 7)
        phase.able(s1=["RJ"], s2=[D])
        phase.run(host=1, round=1)
        assert counter_called_by(quorvan)[0] == 2 and quorvan.anti_player_able_list == {1: ["RJ"]}
        monkeypatch.setattr(quorvan, "is_anti_called", False)
        phase.run(host=1, round=2)
        assert counter_called_by(quorvan) == (1, "RJ", "RJ") and quorvan.is_anti_called is True

    def test_nothing_happens_without_a_call(self, quorvan, phase):
        quorvan.GameScreen.is_called = False
        phase.seats[2].hand = potential(D, 7)
        phase.able(s2=[D])
        assert phase.run()["result"] is None
        assert quorvan.anti_player_able_list == {2: [D]}


def phase_trick(quorvan, seat):
    (container,) = quorvan.GameScreen.game_app.root.player_trick_box[seat].children
    return list(reversed(container.children))


def buttons_enabled(table):
    return [not button.disabled for button in table.calling_buttons]


class TestHuman:
    def test_the_time_runs_out(self, quorvan, phase, table, human):
        human.hand = potential(H, 2)
        phase.able(s0=[H, "BJ"])
        done = phase.start(host=1)
        phase.pump(lambda: buttons_enabled(table) == [False, True, False, False, True, False])
        phase.pump(done.is_set)
        countdown = [m for m in phase.messages if m.startswith(quorvan.ask_anti_call_message)]
        assert countdown == [f"{quorvan.ask_anti_call_message}{n}" for n in range(30, 0, -1)]
        assert not any(buttons_enabled(table)) and quorvan.anti_player_able_list == {}
        assert counter_called_by(quorvan) == (None, None, S) and quorvan.anti_called_trump_value == 0
        assert phase.popup_calls == [((), {})]
        # The turn is closed: a press now changes nothing.
        quorvan.GameScreen.calling_trump(table.calling_buttons[1], 1)
        assert quorvan.GameScreen.trump_suit == S and human.has_anti_called is False

    def test_skip_ends_the_turn_at_the_next_tick(self, quorvan, phase, table, human):
        human.hand = potential(H, 2)
        phase.able(s0=[H])
        done = phase.start(host=1)
        phase.pump(lambda: any(buttons_enabled(table)))
        human.skip_anti_call = True
        phase.pump(done.is_set)
        assert len([m for m in phase.messages if m.startswith(quorvan.ask_anti_call_message)]) < 5
        assert not any(buttons_enabled(table)) and quorvan.anti_player_able_list == {}

    def test_no_stronger_option_leaves_the_human_listed_without_a_prompt(self, quorvan, phase, table, human,
                                                                         monkeypatch):
        monkeypatch.setattr(quorvan, "anti_called_trump_value", 4)
        phase.able(s0=[H, D])
        phase.run(host=1)
        assert quorvan.anti_player_able_list == {0: [H, D]}
        assert phase.popup_calls == [] and phase.messages == [] and not any(buttons_enabled(table))

    def test_a_counter_call_and_the_burial(self, quorvan, phase, table, human):
        human.hand = potential(H, 2)
        before = list(human.hand)
        phase.able(s0=[H, "RJ"])
        done = phase.start(host=2)
        phase.pump(lambda: buttons_enabled(table)[1])
        quorvan.GameScreen.calling_trump(table.calling_buttons[1], 1)
        assert counter_called_by(quorvan)[1:] == (H, H) and human.has_anti_called
        assert table.message_label.text == f"You anti-called {quorvan.suit_names[H]}."
        phase.pump(lambda: phase.assign_switches)
        assert [image.card for image in phase_trick(quorvan, 0)] == [("7", H), ("7", H)]
        assert phase.assign_switches == [((False,), {})]
        phase.pump(lambda: len(human.hand) == 33 and table.hand_layout.children)
        buttons = [holder.children[0] for holder in reversed(table.hand_layout.children[0].children)]
        chosen = [b for b in buttons if b.card[1] == C][:7]
        for button in chosen:
            quorvan.GameScreen.toggle_card_selection(table, button)
        phase.pump(lambda: "You've selected 7 cards, click the 'Assign' button to put them to the bottom."
              in phase.messages)
        quorvan.GameScreen.confirm_assign(table.assign_button)
        phase.pump(lambda: phase.messages[-1] == quorvan.assign_message)
        time.sleep(0.05)  # many polls of the burial wait later, the refusal is still readable
        phase.pump(lambda: True)
        assert phase.messages[-1] == quorvan.assign_message
        # The first card taken off and picked again between two polls: the same cards, another order.
        selected = human.selected_cards
        selected[:] = selected[1:] + selected[:1]
        time.sleep(0.05)
        phase.pump(lambda: True)
        assert phase.messages[-1] == quorvan.assign_message
        extra = [b for b in buttons if b.card[1] == C][7]
        quorvan.GameScreen.toggle_card_selection(table, extra)  # a new selection: the count is back
        phase.pump(lambda: phase.messages[-1]
                   == "You've selected 8 cards, click the 'Assign' button to put them to the bottom.")
        quorvan.GameScreen.confirm_assign(table.assign_button)
        phase.pump(done.is_set)
        bots, bottom = phase.outcome["result"]
        assert bottom == [b.card for b in chosen[1:] + chosen[:1] + [extra]] == quorvan.GameScreen.bottom_cards
        assert sorted(human.hand + bottom) == sorted(before + BOTTOM)
        assert human.selected_cards == []
        assert (quorvan.last_anti_called_player, quorvan.is_anti_called, quorvan.GameScreen.host_player) == (0, True, None)
        assert quorvan.anti_called_trump_value == quorvan.ANTI_CALL_SUIT_VALUE[H]
        assert quorvan.anti_player_able_list == {0: ["RJ"]}
        assert phase.popup_calls in ([], [((), {})])  # the popup itself returns once the human has called

    @pytest.mark.parametrize("bottom_size", [0, 7])
    def test_a_press_while_the_bottom_is_not_whole_is_no_counter_call(self, quorvan, phase, table, human,
                                                                       bottom_size):
        human.hand = potential(H, 2)
        phase.able(s0=[H])
        done = phase.start(host=1)
        phase.pump(lambda: buttons_enabled(table)[1])
        quorvan.GameScreen.bottom_cards = BOTTOM[:bottom_size]
        quorvan.GameScreen.calling_trump(table.calling_buttons[1], 1)
        assert counter_called_by(quorvan) == (None, None, S) and human.has_anti_called is False
        assert buttons_enabled(table)[1], "the turn stays open"
        quorvan.GameScreen.bottom_cards = list(BOTTOM)
        human.skip_anti_call = True
        phase.pump(done.is_set)
        assert counter_called_by(quorvan) == (None, None, S)

    def test_a_shutdown_while_the_human_chooses_ends_the_pass_without_a_result(self, quorvan, phase, table, human):
        human.hand = potential(H, 2)
        phase.able(s0=[H])
        done = phase.start(host=2)
        phase.pump(lambda: buttons_enabled(table)[1])
        quorvan.GameScreen.calling_trump(table.calling_buttons[1], 1)
        phase.pump(lambda: phase.assign_switches)
        quorvan.shutdown_flag.set()
        started = time.monotonic()
        phase.pump(done.is_set)
        assert time.monotonic() - started < 1.0
        assert phase.outcome["result"] is None
        assert quorvan.GameScreen.bottom_cards == [] and len(human.hand) == 33


def test_stopping_the_round_ends_the_countdown_at_once(quorvan, phase, table, human, rounds):
    rounds.control.set_pace(1.0)  # a real 30-second countdown
    human.hand = potential(H, 2)
    phase.able(s0=[H])
    done = phase.start(host=1)
    phase.pump(lambda: any(buttons_enabled(table)))
    started = time.monotonic()
    rounds.control.stop_rounds()
    assert done.wait(1.0) and time.monotonic() - started < 0.2
    assert isinstance(rounds.outcome.get("error"), rounds.control.RoundStopped)
    quorvan.GameScreen.calling_trump(table.calling_buttons[1], 1)
    assert quorvan.GameScreen.trump_suit == S  # the closed turn takes no press
