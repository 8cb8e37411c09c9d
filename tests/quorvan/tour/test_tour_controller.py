"""TourController: stepping, retries until a target is laid out, refresh, skip, and the pending
displays of steps that have been left or of tours that have been replaced."""
import gc
import weakref

import pytest
from kivy.uix.relativelayout import RelativeLayout
from kivy.uix.widget import Widget


def rect_step(text, rect=(100, 100, 60, 40), **extra):
    return {"get_rect": lambda: rect, "text": text, **extra}


class Target:
    """A target that is missing, unsized or laid out, as the test switches it; counts its measurements."""

    def __init__(self, size=(0, 0)):
        self.holder = RelativeLayout(pos=(100, 50), size_hint=(None, None), size=(400, 300))
        self.widget = Widget(pos=(10, 20), size_hint=(None, None), size=size)
        self.holder.add_widget(self.widget)
        self.present = True
        self.calls = 0

    def get_widget(self):
        self.calls += 1
        return self.widget if self.present else None


def test_start_shows_on_the_next_tick(stage, quorvan):
    tour = quorvan.TourController(stage.overlay)
    assert (tour.overlay, tour.steps, tour.i) == (stage.overlay, [], -1)
    assert stage.overlay._on_next == tour.next and stage.overlay._on_skip == tour.skip
    steps = [rect_step("one")]
    tour.start(steps)
    assert tour.steps is steps and tour.i == 0 and stage.shows == []
    stage.clock.step(0)
    assert stage.shows == [((100, 100, 60, 40), "one", True, "bottom")]
    assert stage.overlay.visible and stage.overlay.btn_next.text == "Done"
    stage.overlay._on_next()  # Done
    assert tour.i == 1 and not stage.overlay.visible


def test_an_empty_tour_hides_at_once(stage, quorvan):
    tour = quorvan.TourController(stage.overlay)
    stage.overlay.show_step((1, 1, 10, 10), "left over")
    tour.start([])
    assert tour.i == 0 and not stage.overlay.visible
    tour.next()
    assert tour.i == 1 and not stage.overlay.visible


def test_only_the_last_step_is_last(stage, quorvan):
    tour = quorvan.TourController(stage.overlay)
    tour.start([rect_step(f"step {k}") for k in range(1, 14)])
    for _ in range(13):
        stage.clock.step(0)
        stage.overlay._on_next()
    assert [show[2] for show in stage.shows] == [False] * 12 + [True]
    assert [show[1] for show in stage.shows] == [f"step {k}" for k in range(1, 14)]
    assert tour.i == 13 and not stage.overlay.visible


def test_step_defaults_and_both_keys(stage, quorvan):
    widget_calls = []
    tour = quorvan.TourController(stage.overlay)
    tour.start([{"get_rect": lambda: (5, 6, 70, 80), "get_widget": lambda: widget_calls.append(1)}])
    stage.clock.step(0)
    assert stage.shows == [((5, 6, 70, 80), "", True, "bottom")] and widget_calls == []


@pytest.mark.parametrize("answers, shown_after", [
    # what get_rect gives at each call -> the calls (from the first) after which the step shows
    ([None, None, (10, 10, 50, 50)], 3),
    ([(), (10, 10, 50, 50)], 2),
    ([(10, 10, 1, 50), (10, 10, 50, 1), (10, 10, 1.5, 2)], 3),
])
def test_get_rect_retries(stage, quorvan, answers, shown_after):
    calls = []

    def get_rect():
        calls.append(stage.clock.now)
        return answers[min(len(calls), len(answers)) - 1]
    tour = quorvan.TourController(stage.overlay)
    tour.start([{"get_rect": get_rect, "text": "waits"}])
    stage.run(1.0, fps=200)
    assert len(calls) == shown_after and len(stage.shows) == 1
    assert stage.shows[0][0] == tuple(answers[shown_after - 1])
    gaps = [round(b - a, 2) for a, b in zip(calls, calls[1:])]
    expected = [0.08 if not answer else 0.05 for answer in answers[:shown_after - 1]]
    assert gaps == expected


def test_get_widget_waits_for_the_layout_then_shows_at_its_window_position(stage, quorvan):
    target = Target(size=(0, 0))
    target.present = False
    tour = quorvan.TourController(stage.overlay)
    tour.start([{"get_widget": target.get_widget, "text": "widget", "location": "top"}])
    stage.run(0.3, fps=200)
    assert stage.shows == [] and target.calls == 4  # at 0, 0.08, 0.16, 0.24 s
    target.present = True
    stage.run(0.3, fps=200)
    assert stage.shows == [] and target.calls == 10  # then every 0.05 s while unsized
    target.widget.size = (30, 20)
    stage.run(0.1, fps=200)
    assert stage.shows == [((110, 70, 30, 20), "widget", True, "top")]


def test_refresh_measures_the_current_step_at_once(stage, quorvan):
    target = Target(size=(30, 20))
    tour = quorvan.TourController(stage.overlay)
    tour.refresh()  # before start
    assert stage.shows == []
    tour.start([{"get_widget": target.get_widget, "text": "a"}, rect_step("b")])
    stage.clock.step(0)
    target.holder.pos = (200, 150)
    tour.refresh()
    assert stage.shows[-1][0] == (210, 170, 30, 20) and len(stage.shows) == 2
    tour.next()
    stage.clock.step(0)
    tour.next()  # past the end
    tour.refresh()
    assert len(stage.shows) == 3


def test_skip_ends_the_tour_and_a_later_start_runs(stage, quorvan):
    tour = quorvan.TourController(stage.overlay)
    tour.start([rect_step("a"), rect_step("b")])
    stage.clock.step(0)
    stage.overlay._on_skip()
    assert (tour.i, tour.steps, stage.overlay.visible) == (-1, [], False)
    tour.refresh()
    assert len(stage.shows) == 1
    tour.start([rect_step("again")])
    stage.clock.step(0)
    assert stage.shows[-1][1] == "again" and stage.overlay.visible


@pytest.mark.parametrize("leave", ["skip", "done"])
def test_leaving_with_a_retry_pending_stays_hidden(stage, quorvan, leave):
    target = Target(size=(0, 0))
    tour = quorvan.TourController(stage.overlay)
    steps = [{"get_widget": target.get_widget, "text": "waits"}]
    if leave == "done":
        steps.insert(0, rect_step("shown"))
    tour.start(steps)
    stage.clock.step(0)
    if leave == "done":
        stage.overlay._on_next()  # to the waiting step
    stage.run(0.2, fps=100)
    getattr(tour, "skip" if leave == "skip" else "next")()
    assert not stage.overlay.visible
    calls = target.calls
    target.widget.size = (30, 20)
    stage.run(3.0, fps=50)
    assert not stage.overlay.visible and target.calls == calls
    assert all(show[1] != "waits" for show in stage.shows)


def test_done_before_the_deferred_display_stays_hidden(stage, quorvan):
    tour = quorvan.TourController(stage.overlay)
    tour.start([rect_step("only")])
    tour.next()  # Done pressed before the first tick
    stage.run(1.0)
    assert stage.shows == [] and not stage.overlay.visible


def test_a_step_left_while_waiting_never_comes_back(stage, quorvan):
    collapsed = Target(size=(0, 44))  # as the play button while Assign shows
    tour = quorvan.TourController(stage.overlay)
    tour.start([rect_step("eleven"), {"get_widget": collapsed.get_widget, "text": "twelve"}, rect_step("thirteen")])
    stage.clock.step(0)
    stage.overlay._on_next()
    stage.run(0.5)
    assert stage.shows[-1][1] == "eleven" and stage.overlay.btn_next.text == "Next"
    stage.run(0.4)
    stage.overlay._on_next()
    stage.run(0.1)
    assert stage.shows[-1][1] == "thirteen"
    collapsed.widget.width = 80
    stage.run(2.0)
    assert [show[1] for show in stage.shows] == ["eleven", "thirteen"]
    assert stage.overlay.btn_next.text == "Done"


@pytest.mark.parametrize("leave, shown", [
    (None, ["one", "one"]),  # the step stays: shown again where the resize put its target
    ("skip", ["one"]),
    ("next", ["one", "two"]),
    ("start", ["one", "again"]),
])
def test_a_step_left_just_after_a_resize_stays_left(stage, quorvan, kivy_window, leave, shown):
    tour = quorvan.TourController(stage.overlay)
    tour.start([rect_step("one"), rect_step("two")])
    stage.clock.step(0)
    tour._on_window_resize(kivy_window, *kivy_window.size)
    if leave == "start":
        tour.start([rect_step("again")])
    elif leave is not None:
        getattr(tour, leave)()
    stage.run(0.5)
    assert [show[1] for show in stage.shows] == shown
    assert stage.overlay.visible == (leave != "skip")


def test_a_second_tour_takes_over_the_overlay(stage, quorvan):
    stale = Target(size=(0, 0))
    first = quorvan.TourController(stage.overlay)
    first.start([{"get_widget": stale.get_widget, "text": "first tour"}, rect_step("first tour 2")])
    stage.run(0.2)
    second = quorvan.TourController(stage.overlay)
    second.start([rect_step("second 1"), rect_step("second 2")])
    stale.widget.size = (30, 20)
    stage.run(1.0)
    assert [show[1] for show in stage.shows] == ["second 1"]
    first.refresh()
    stage.overlay._on_next()
    stage.run(0.5)
    assert [show[1] for show in stage.shows] == ["second 1", "second 2"]
    assert (first.i, second.i) == (0, 1)


def test_a_replaced_tour_is_collected(stage, quorvan):
    from kivy.core.window import Window

    def started():
        tour = quorvan.TourController(stage.overlay)
        tour.start([rect_step("s")])
        Window.bind(on_resize=tour._on_window_resize)
        return weakref.ref(tour)
    first = started()
    stage.run(0.2)
    started()
    stage.run(0.2)
    gc.collect()
    assert first() is None
