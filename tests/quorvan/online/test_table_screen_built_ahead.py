"""The first entry to an online table builds the multiplayer screen while the round reset's
second passes, in frames that draw nothing: one makes its widgets, a later one lays them out,
and the frame of the switch only switches and draws. A leave, a sign-out or a server kick while
the screen is on its way leaves no table half shown, and the next entry finds the screen whole."""
import types

import pytest

from support.threads import finish_round_resets

from .conftest import friends_table, run, sign_in_as, sign_in_as_new_user, until


@pytest.fixture
def screens(quorvan, monkeypatch):
    """The frames in which multiplayer screens are made and laid out, and the frames drawn."""
    from kivy.clock import Clock
    from kivy.core.window import Window
    seen = types.SimpleNamespace(made=[], laid_out=[], drawn=[], screens=[], whole=quorvan.MultiPlayerScreen)

    class Recorded(quorvan.MultiPlayerScreen):
        def __init__(self, **kwargs):
            seen.made.append(Clock.frames)
            super().__init__(**kwargs)
            seen.screens.append(self)
            self.bind(size=lambda *_: seen.laid_out.append(Clock.frames))
    monkeypatch.setattr(quorvan, "MultiPlayerScreen", Recorded)

    def draw():
        """The window drawn after a frame that changed it, as the event loop draws it."""
        if Window.canvas.needs_redraw:
            seen.drawn.append(Clock.frames)
            Window.dispatch("on_draw")
            Window.dispatch("on_flip")
    seen.draw = draw
    return seen


def shown(quorvan, application, table):
    return (quorvan.GameScreen.game_app is getattr(application, "multi_player_screen", None)
            and application.sm.current == "multi_player" and not application.sm.transition.is_active
            and quorvan.table_ws is not None and quorvan.table_ws.table_id == table.table_id)


def enter(quorvan, application, clock, screens, table):
    quorvan.on_enter_table(table_id=table.table_id, is_host=False)
    until(clock, lambda: shown(quorvan, application, table), act=screens.draw)


def host_shown(quorvan):
    return "Cleo" in [label.text for label in quorvan.GameScreen.game_app.root.player_name_label]


def test_no_frame_both_builds_the_table_screen_and_draws(quorvan, application, app_server, clock, screens):
    from kivy.clock import Clock
    sign_in_as_new_user(quorvan, app_server, clock)
    switched = []
    application.sm.bind(current=lambda *_: switched.append(Clock.frames))
    table = friends_table(app_server)
    quorvan.on_enter_table(table_id=table.table_id, is_host=False)
    until(clock, lambda: screens.laid_out, act=screens.draw)
    in_parts = widgets_of(screens.screens[0])
    assert in_parts == widgets_of(screens.whole(name="built at once")) and "start_button" in in_parts[1]
    until(clock, lambda: shown(quorvan, application, table), act=screens.draw)
    [made] = screens.made
    laid_out = screens.laid_out[0]
    assert made < laid_out < switched[0]
    assert made not in screens.drawn and laid_out not in screens.drawn
    assert switched[0] in screens.drawn
    root = quorvan.GameScreen.game_app.root
    assert root.start_button.disabled and root.mute_button.disabled  # a guest's table
    until(clock, lambda: host_shown(quorvan), act=screens.draw)  # the table's own news lands on it


def widgets_of(screen):
    """The screen's widget tree as kinds in drawing order, and its table's named widgets."""
    return [type(w).__name__ for w in screen.root.walk()], sorted(vars(screen.root))


def leave(quorvan):
    quorvan.on_leave_table(None)


def sign_out(quorvan):
    quorvan.on_logout_success()


def kick(quorvan):
    quorvan.on_ws_kicked("signed in elsewhere", 4001)


def reached(application, screens, moment):
    """Whether the screen on its way is made, has `moment` of its parts done, or is laid out."""
    return parts_done(application) == moment if isinstance(moment, int) else bool(getattr(screens, moment))


@pytest.mark.parametrize("moment", ["made", 2, 3, 4, "laid_out"])
@pytest.mark.parametrize("cut", [leave, sign_out, kick], ids=["leave", "sign-out", "kick"])
def test_a_table_left_while_its_screen_is_on_its_way_leaves_nothing_half_built(quorvan, application, app_server,
                                                                               clock, screens, long_pulse, moment,
                                                                               cut):
    me = sign_in_as_new_user(quorvan, app_server, clock)
    table = friends_table(app_server)
    quorvan.on_enter_table(table_id=table.table_id, is_host=False)
    until(clock, lambda: reached(application, screens, moment), act=screens.draw)
    assert application.sm.current == "single_player"
    cut(quorvan)
    finish_round_resets(quorvan, clock.step)
    until(clock, lambda: application.sm.current == "single_player" and not application.sm.transition.is_active
          and app_server.table_peer(table.table_id, me.user_id) is None, act=screens.draw)
    assert quorvan.table_ws is None and quorvan.GameScreen.game_app is application.single_player_screen
    assert quorvan.GameScreen.human_player is None
    screen = application.multi_player_screen
    assert len(screens.made) == 1 and tuple(screen.size) == tuple(application.sm.size)
    assert widgets_of(screen) == widgets_of(screens.whole(name="built at once"))
    assert [s.name for s in application.sm.screens].count("multi_player") == 1
    if not quorvan.IS_LOGGED_IN:
        sign_in_as(quorvan, app_server, clock, me)
    enter(quorvan, application, clock, screens, table)
    assert len(screens.made) == 1 and quorvan.GameScreen.game_app is screen
    assert quorvan.GameScreen.human_player is not None
    until(clock, lambda: host_shown(quorvan), act=screens.draw)


def test_a_language_switched_while_the_screen_is_on_its_way_is_the_tables_language(quorvan, application, app_server,
                                                                                   clock, screens):
    from kivy.tests.common import UnitTestTouch
    sign_in_as_new_user(quorvan, app_server, clock)
    english = quorvan.leave_button_text
    language_button = quorvan.GameScreen.game_app.root.language_button
    table = friends_table(app_server)
    run(clock, 3)  # past the debounce interval of the buttons
    quorvan.on_enter_table(table_id=table.table_id, is_host=False)
    until(clock, lambda: screens.made, act=screens.draw)
    touch = UnitTestTouch(*language_button.to_window(*language_button.center))
    touch.touch_down()
    touch.touch_up()
    until(clock, lambda: shown(quorvan, application, table), act=screens.draw)
    root = quorvan.GameScreen.game_app.root
    assert quorvan.language == "CHN" and quorvan.leave_button_text != english
    assert [root.start_button.text, root.leave_button.text, root.chat_button.text, root.mute_button.text] == [
        quorvan.start_button_text, quorvan.leave_button_text, quorvan.chat_button_text, quorvan.mute_button_text]


def texts_of(screen):
    return [getattr(widget, "text", None) for widget in screen.root.walk()]


def coming_stage(application):
    coming = getattr(application, "_coming_multi_player_screen", None)
    return None if coming is None else coming.stage


@pytest.fixture
def long_pulse(quorvan):
    """The switch goes once the round reset's pulse has passed in real time: a pulse long enough
    for a loaded machine to build the screen three times over within it."""
    control = quorvan._round_control
    pace = control.pace()
    control.set_pace(4.0)
    yield
    control.set_pace(pace)


def test_a_language_switched_there_and_back_between_the_parts_leaves_no_part_in_the_other(quorvan, application,
                                                                                         app_server, clock, screens,
                                                                                         long_pulse):
    sign_in_as_new_user(quorvan, app_server, clock)
    english = quorvan.language
    table = friends_table(app_server)
    quorvan.on_enter_table(table_id=table.table_id, is_host=False)
    until(clock, lambda: screens.made, act=screens.draw)
    quorvan.change_gui_language(None)
    until(clock, lambda: coming_stage(application) in ("lay out", "settle", "built", None), act=screens.draw)
    quorvan.change_gui_language(None)
    assert quorvan.language == english
    until(clock, lambda: coming_stage(application) in ("built", None), act=screens.draw)
    built = application._coming_multi_player_screen.screen
    assert texts_of(built) == texts_of(screens.whole(name="built at once"))
    until(clock, lambda: shown(quorvan, application, table), act=screens.draw)
    assert quorvan.GameScreen.game_app is built


def test_a_table_left_while_the_slide_to_it_runs_leaves_the_single_player_table_shown_and_playable(
        quorvan, application, app_server, clock, screens):
    from kivy.tests.common import UnitTestTouch
    sign_in_as_new_user(quorvan, app_server, clock)
    table = friends_table(app_server)
    quorvan.on_enter_table(table_id=table.table_id, is_host=False)
    run(clock, 0.3)
    leave(quorvan)
    finish_round_resets(quorvan, clock.step)
    until(clock, lambda: application.sm.current == "single_player" and not application.sm.transition.is_active,
          act=screens.draw)
    assert application.sm.children == [application.single_player_screen]
    run(clock, 3)  # past the debounce interval of the buttons
    new = application.single_player_screen.root.new_button
    touch = UnitTestTouch(*new.to_window(*new.center))
    touch.touch_down()
    touch.touch_up()
    until(clock, lambda: quorvan._round_control.live_round_threads(), act=screens.draw)


def parts_done(application):
    coming = getattr(application, "_coming_multi_player_screen", None)
    rest = None if coming is None or coming.screen is None else getattr(coming.screen, "_rest_of_build", None)
    return None if rest is None else rest.done


@pytest.mark.parametrize("done", [2, 3, 4])
def test_a_window_resized_between_two_parts_gives_a_screen_of_the_new_size(quorvan, application, app_server, clock,
                                                                        screens, long_pulse, done):
    from kivy.core.window import Window
    sign_in_as_new_user(quorvan, app_server, clock)
    table = friends_table(app_server)
    before = tuple(Window.size)
    quorvan.on_enter_table(table_id=table.table_id, is_host=False)
    until(clock, lambda: parts_done(application) == done, act=screens.draw)
    Window.size = (before[0] - 200, before[1] - 100)
    try:
        until(clock, lambda: coming_stage(application) in ("built", None), act=screens.draw)
        assert coming_stage(application) == "built"
        built = application._coming_multi_player_screen.screen
        assert widgets_of(built) == widgets_of(screens.whole(name="built at once"))
        until(clock, lambda: shown(quorvan, application, table), act=screens.draw)
        assert quorvan.GameScreen.game_app is built and tuple(built.size) == tuple(application.sm.size)
    finally:
        Window.size = before
