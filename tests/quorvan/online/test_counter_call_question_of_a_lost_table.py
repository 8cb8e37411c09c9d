"""The counter-call question is open when the table's socket ends for good: the user is taken
back to the single-player table with the notice, and no question about the table that is gone
stays open over it."""
import pytest

from .conftest import on_thread, run_clock
from .test_lost_tables import seated  # noqa: F401  (the user seated at a guest's seat, the leave recorded)
from .test_presence_events import S, notify as private
from .test_table_events import notify as public


@pytest.fixture
def questions_closed_after():
    yield
    from kivy.core.window import Window
    from kivy.uix.modalview import ModalView
    for child in list(Window.children):
        if isinstance(child, ModalView):
            child.dismiss(animation=False)


def open_questions():
    from kivy.core.window import Window
    from kivy.uix.modalview import ModalView
    return [[getattr(w, "text", None) for w in c.walk() if getattr(w, "text", None)]
            for c in Window.children if isinstance(c, ModalView)]


def test_the_counter_call_question_closes_with_the_table(quorvan, seated, tables, clock, questions_closed_after):
    quorvan.on_table_ws_event(public("deal.started"))
    quorvan.on_ws_event(private("anti_call.calling", anti_suits=[S]))
    run_clock(clock, 7.5)
    assert any("Skip Anti-call" in texts for texts in open_questions())
    on_thread(quorvan.on_table_ws_status, "closed")
    run_clock(clock, 0.5)
    assert quorvan.GameScreen.game_app is tables.single
    assert seated.calls.of("open_warning_popup") == [("Table Closed", "This table is no longer available.\n"
                                                      "You are back at the single-player table.")]
    assert not any("Skip Anti-call" in texts for texts in open_questions())


def counter_call_question(quorvan, clock):
    quorvan.on_ws_event(private("anti_call.calling", anti_suits=[S]))
    run_clock(clock, 7.5)
    return "Skip Anti-call"


def chat(quorvan, clock):
    quorvan.open_chat_popup(None)
    clock.step(0.1)
    return "Send a message"


LEAVES = {
    "Leave": lambda quorvan: quorvan.on_leave_table(None),
    "the host's end of the table": lambda quorvan: quorvan.on_table_ws_event({"type": "table_dissolved", "data": {}}),
    "the socket ended for good": lambda quorvan: on_thread(quorvan.on_table_ws_status, "closed"),
}


@pytest.mark.parametrize("leave", LEAVES.values(), ids=LEAVES.keys())
@pytest.mark.parametrize("opened", [counter_call_question, chat], ids=["the counter-call question", "the chat"])
def test_a_tables_popups_close_however_it_is_left(quorvan, seated, tables, clock, questions_closed_after, leave,
                                                  opened):
    quorvan.on_table_ws_event(public("deal.started"))
    text = opened(quorvan, clock)
    assert any(text in texts for texts in open_questions())
    leave(quorvan)
    run_clock(clock, 0.5)
    assert quorvan.GameScreen.game_app is tables.single
    assert not any(text in texts for texts in open_questions())


def test_a_counter_call_question_due_after_the_leave_never_opens(quorvan, seated, tables, clock,
                                                                 questions_closed_after):
    quorvan.on_table_ws_event(public("deal.started"))
    quorvan.on_ws_event(private("anti_call.calling", anti_suits=[S]))
    run_clock(clock, 1.0)
    quorvan.on_leave_table(None)
    run_clock(clock, 8.0)
    assert open_questions() == []
