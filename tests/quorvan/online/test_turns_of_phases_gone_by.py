"""A turn the server gives once the round has moved past it, as a server does that replays
older events (after a reconnect, or out of order): the turn to play a trick older than one the
user's play was announced in, and the counter-call offer once the table said no counter-call
came and the tricks began. Neither opens: Play and the calling buttons stay disabled, no
popup asks, and the event is dropped with one log line."""
import pytest

from .conftest import run_clock
from .test_event_entrance import ME, button, drops, seated, turn  # noqa: F401  (the seated user, real handlers)
from .test_presence_events import C, H, S, cards, notify as private
from .test_table_events import notify as public


def older_trick(quorvan, seated, clock):
    """Two tricks played; the turn of the first comes again."""
    quorvan.on_table_ws_event(public("deal.started"))
    quorvan.GameScreen.trump_suit = S
    hand = [("K", H), ("5", H), ("2", C)]
    for card in (("5", H), ("K", H)):
        quorvan.on_table_ws_event(public("trick.started"))
        quorvan.on_table_ws_event(public("card.played", player=1, trick_leader=1, played_cards=cards(("9", H))))
        quorvan.on_ws_event(turn(hand=hand))
        run_clock(clock, 0.2)
        seated.human.selected_cards.append(button(card))
        seated.human.ready_to_play.set()
        clock.step(0.2)
        quorvan.on_table_ws_event(public("card.played", player=ME, trick_leader=1, played_cards=cards(card)))
        hand = [c for c in hand if c != card]
        run_clock(clock, 0.3)
    return turn(hand=[("K", H), ("5", H), ("2", C)])


def counter_calls_over(quorvan, seated, clock):
    for name, data in [("deal.started", {}), ("card.called", {"called_suit": H, "host_player": 1, "nickname": "Bo"}),
                       ("anti_call.waiting", {}), ("anti_call.none", {}),
                       ("called_card.reveal", {"called_suit": H, "trump_suit": H, "host_player": 1}),
                       ("trick.started", {})]:
        quorvan.on_table_ws_event(public(name, **data))
    quorvan.on_table_ws_event(public("card.played", player=1, trick_leader=1, played_cards=cards(("9", H))))
    run_clock(clock, 3.0)
    return private("anti_call.calling", anti_suits=[S])


@pytest.mark.parametrize("before", [older_trick, counter_calls_over], ids=["an older trick", "the counter-call"])
def test_a_turn_of_a_phase_gone_by_stays_closed(quorvan, seated, clock, caplog, before):
    late = before(quorvan, seated, clock)
    seated.calls.calls.clear()
    caplog.clear()
    quorvan.on_ws_event(late)
    run_clock(clock, 8.0)  # past the counter-call popup's delay
    assert seated.root.play_button.disabled is True
    assert all(b.disabled for b in seated.root.calling_buttons)
    assert seated.calls.of("open_anticall_popup") == []
    assert len(drops(caplog)) == 1
