"""Window resizing rescales GameScreen's sizes and schedules one table refresh per event."""
import pytest


@pytest.fixture
def refreshes(quorvan, monkeypatch):
    """Counts GameScreen.update_ui calls (the table's refresh, replaced here) while a table is shown."""
    calls = []
    monkeypatch.setattr(quorvan.GameScreen, "update_ui", staticmethod(lambda: calls.append(1)), raising=False)
    quorvan.GameScreen.game_app = object()
    return calls


@pytest.fixture
def window_size(quorvan, monkeypatch):
    """Makes the window report a size, in multiples of the initial window size."""
    width, height = quorvan.INITIAL_WINDOW_SIZE

    def set_ratio(x, y):
        monkeypatch.setattr(type(quorvan.Window), "size", property(lambda self: (width * x, height * y)))
    return set_ratio


@pytest.mark.parametrize("ratio, scales", [
    ((1, 1), (1.0, 1.0, 1.0)),
    ((2, 1), (2.0, 2.0, 1.0)),
    ((2, 0.5), (0.5, 2.0, 0.5)),
    ((1.5, 1.5), (1.5, 1.5, 1.5)),
    ((0.5, 2), (0.5, 0.5, 2.0)),
    ((0.8, 0.9), (0.8, 0.8, 0.9)),
])
def test_scale_table(quorvan, window_size, refreshes, clock, ratio, scales):
    window_size(*ratio)
    quorvan.on_window_resize(quorvan.Window, 1, 2)  # the event's own arguments are not used
    screen = quorvan.GameScreen
    scale, scale_x, scale_y = scales
    assert (screen.scale, screen.scale_x, screen.scale_y) == pytest.approx(scales)
    assert screen.font_size == pytest.approx(quorvan.FONT_SIZE * scale)
    assert screen.card_width == pytest.approx(quorvan.CARD_WIDTH * scale_x)
    assert screen.card_height == pytest.approx(quorvan.CARD_HEIGHT * scale_y)
    assert screen.overlap_step_width == pytest.approx(quorvan.overlap_step_width * scale_x)
    assert screen.overlap_step_height == pytest.approx(quorvan.overlap_step_height * scale_y)
    clock.step(0.2)
    assert refreshes == [1]


def test_repeated_resizes_do_not_accumulate_and_each_schedules_its_refresh(quorvan, window_size, refreshes, clock):
    for ratio in ((2, 2), (2, 2), (1, 1)):
        window_size(*ratio)
        quorvan.on_window_resize()
    assert quorvan.GameScreen.card_width == pytest.approx(quorvan.CARD_WIDTH)
    clock.step(0.05)
    assert refreshes == []
    clock.step(0.1)
    assert len(refreshes) == 3


def test_a_real_resize_of_the_window_reaches_the_handler(quorvan, refreshes, clock):
    from kivy.base import EventLoop
    window = quorvan.Window
    original = tuple(window.size)
    width, height = quorvan.INITIAL_WINDOW_SIZE
    try:
        window.size = (int(width * 1.25), int(height))
        for _ in range(20):
            EventLoop.idle()
            if quorvan.GameScreen.scale_x != 1.0:
                break
        assert quorvan.GameScreen.scale_x == pytest.approx(window.size[0] / width)
        assert quorvan.GameScreen.scale_y == pytest.approx(window.size[1] / height)
        clock.step(0.2)
        assert refreshes
    finally:
        window.size = original
        for _ in range(5):
            EventLoop.idle()
        clock.step(0.2)


def test_without_a_table_shown_nothing_is_refreshed(quorvan, window_size, refreshes, clock):
    quorvan.GameScreen.game_app = None
    window_size(2, 1)
    quorvan.on_window_resize()
    clock.step(0.2)
    assert refreshes == [] and quorvan.GameScreen.scale_x == 2.0
