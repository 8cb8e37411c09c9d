"""The first-run tour through the application: TabloraApp.build lays the hidden overlay over the
screens, the first start of an installation walks the thirteen steps on the real single-player
screen, and Done or Skip leave the screen usable."""
import pytest
from kivy.tests.common import UnitTestTouch

from quorvan.app.conftest import app  # noqa: F401  (the application fixture)
from quorvan.screens.conftest import drain_image_loader
from support.kivy_env import step_until
from support.threads import finish_round_resets


def tap_widget(widget):
    touch = UnitTestTouch(*widget.to_window(*widget.center))
    touch.touch_down()
    touch.touch_up()


@pytest.fixture
def first_run(quorvan, app, clock, kivy_window, package_fonts, monkeypatch):  # noqa: F811
    """The application built on a first run and laid on the window, its single-player screen shown."""
    from QuorvCode import quietbind
    monkeypatch.setattr(quietbind, "_clock", lambda: clock.now)
    monkeypatch.setattr(quorvan, "IS_FIRST_TIME_RUN", True)
    monkeypatch.setattr(quorvan, "detect_default_language", lambda: "ENG")
    monkeypatch.setattr(quorvan, "save_params", lambda params: None)
    monkeypatch.setattr(quorvan, "check_user_info", lambda *args: None)
    monkeypatch.setattr(quorvan, "NO_AUDIO_DRIVER", True)
    monkeypatch.setattr(quorvan, "open_warning_popup", lambda *args, **kwargs: None)
    root = app.build()
    kivy_window.add_widget(root)
    step_until(clock, lambda: app.sm.current == "single_player")
    yield app
    kivy_window.remove_widget(root)
    drain_image_loader()


def test_build_lays_the_hidden_overlay_above_the_screens(first_run, quorvan):
    overlay = first_run.tour_overlay
    assert isinstance(overlay, quorvan.TourOverlay)
    assert first_run.root_layout.children[0] is overlay and first_run.sm.parent is first_run.root_layout


def test_the_first_run_walks_the_tour_and_done_ends_it(first_run, quorvan, clock):
    app = first_run
    overlay, table = app.tour_overlay, app.single_player_screen.root
    clock.run_for(1.2)
    assert overlay.visible and overlay.text == "Tap to change language."
    assert tuple(overlay.size) == tuple(app.root_layout.size)
    assert list(overlay.target_rect) == [*table.language_button.to_window(*table.language_button.pos),
                                         *table.language_button.size]
    texts = [overlay.text]
    for _ in range(12):
        tap_widget(overlay.btn_next)
        clock.run_for(0.35)
        texts.append(overlay.text)
    assert len(set(texts)) == 13 and texts[-1] == "Let the AI automatically select and play cards for you."
    assert overlay.btn_next.text == "Done"
    tap_widget(overlay.btn_next)
    clock.run_for(3.0)
    assert not overlay.visible

    # The screens take touches again.
    reached = []
    app.sm.bind(on_touch_down=lambda manager, touch: reached.append(touch.pos))
    tap_widget(table.message_label)
    assert reached


def test_skip_at_the_first_step_ends_the_tour_for_good(first_run, clock):
    overlay = first_run.tour_overlay
    clock.run_for(1.2)
    assert overlay.visible
    tap_widget(overlay.btn_skip)
    clock.run_for(3.0)
    assert not overlay.visible and overlay.canvas.after.children == []


@pytest.mark.parametrize("after", [1.2, 0.3], ids=["tour_shown", "before_the_tour_starts"])
def test_the_tour_ends_when_the_single_player_table_is_left(first_run, quorvan, clock, after):
    """The tour belongs to the single-player table: a switch to the multi-player table (an
    online table entered) ends it, whether it shows a step or is about to start; on the way
    back nothing of it returns."""
    app = first_run
    overlay = app.tour_overlay
    clock.run_for(after)
    quorvan.GameScreen.screen_switch(single_to_multiple=True)
    finish_round_resets(quorvan, clock.step)  # the switch goes on after its round reset
    clock.run_for(2.0)
    assert not overlay.visible and not overlay.intercept_touches and overlay.disabled
    quorvan.GameScreen.screen_switch(single_to_multiple=False)
    finish_round_resets(quorvan, clock.step)
    clock.run_for(2.0)
    assert not overlay.visible and not overlay.intercept_touches
