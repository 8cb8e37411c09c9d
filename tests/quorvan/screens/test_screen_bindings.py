"""Every button of the table screens runs the handler named for it, with the button and its
keywords, at most once within its interval; handlers not built yet leave their button unbound."""
import pytest

# (widget, where the handler lives, handler, interval): "module" globals, "class" functions of
# GameScreen taken from the class, "table" methods of the screen's own table widget.
BINDINGS = {
    "single": [
        ("calling_buttons", "class", "calling_trump", 0.5), ("assign_button", "table", "confirm_assign", 0.5),
        ("play_button", "table", "confirm_play", 0.5), ("auto_play_button", "module", "auto_play_toggle", 0.5),
        ("help_button", "module", "open_help_popup", 2), ("friend_button", "module", "initialize_friend_panel", 2),
        ("new_button", "module", "start_new_game", 5), ("settings_button", "module", "open_settings_popup", 1),
        ("dashboard_button", "module", "initialize_dashboard", 3),
        ("language_button", "module", "change_gui_language", 1), ("login_button", "module", "open_login_popup", 1),
        ("load_button", "module", "load_game", 5), ("save_button", "module", "save_game_state_local", 2),
        ("history_button", "module", "show_trick_history", 3),
    ],
    "multi": [
        ("calling_buttons", "class", "calling_trump_multi", 0.5), ("assign_button", "table", "confirm_assign", 0.5),
        ("play_button", "table", "confirm_play", 0.5), ("start_button", "module", "start_new_game_multiplayer", 2),
        ("leave_button", "module", "on_leave_table", 2), ("chat_button", "module", "open_chat_popup", 2),
        ("mute_button", "module", "open_mute_popup", 2),
    ],
}

# Handlers whose areas have not landed yet. Whoever lands one removes it here.
STILL_MISSING = set()


class BindingTime:
    """The debounced binding's own time line, stepped by hand (Kivy's clock is left alone)."""

    def __init__(self):
        self.now = 1000.0

    def step(self, seconds):
        self.now += seconds


@pytest.fixture
def binding_time(quorvan, monkeypatch):
    from QuorvCode import quietbind
    time = BindingTime()
    monkeypatch.setattr(quietbind, "_clock", lambda: time.now)
    return time


@pytest.fixture
def recorded(quorvan, monkeypatch):
    """Replaces every handler with one that records (handler, arguments, keywords)."""
    calls = []

    def recorder(name):
        return lambda *args, **keywords: calls.append((name, args, keywords))

    for kind in BINDINGS.values():
        for _, home, handler, _ in kind:
            owner = quorvan if home == "module" else quorvan.GameScreen
            monkeypatch.setattr(owner, handler, recorder(handler), raising=False)
    return calls


def buttons_of(root, widget):
    found = getattr(root, widget)
    return list(found) if isinstance(found, list) else [found]


def release(button):
    button.disabled = False
    button.dispatch("on_release")


@pytest.mark.parametrize("kind", ["single", "multi"])
def test_each_release_reaches_its_handler_with_the_button(build_screen, recorded, binding_time, kind):
    root = build_screen(kind).root
    for widget, home, handler, _ in BINDINGS[kind]:
        for index, button in enumerate(buttons_of(root, widget)):
            recorded.clear()
            release(button)
            args = (root, button) if home == "table" else (button,)
            keywords = {"suit_ind": index} if widget == "calling_buttons" else {}
            assert recorded == [(handler, args, keywords)], (widget, index)


@pytest.mark.parametrize("kind", ["single", "multi"])
def test_a_second_release_runs_again_only_once_the_interval_has_passed(build_screen, recorded, binding_time, kind):
    clock = binding_time
    root = build_screen(kind).root
    for widget, _, _, interval in BINDINGS[kind]:
        button = buttons_of(root, widget)[-1]
        recorded.clear()
        release(button)
        clock.step(interval - 0.01)
        release(button)
        assert len(recorded) == 1, widget
        clock.step(0.01)
        release(button)
        assert len(recorded) == 2, widget


def test_a_disabled_button_runs_nothing(build_screen, recorded, on_window, clock):
    from support.kivy_env import tap
    root = on_window(build_screen()).root
    clock.step(frames=2)
    for button in [*root.calling_buttons, root.save_button, root.play_button]:
        assert button.disabled
        tap(button)
    assert recorded == []


def test_the_game_menu_offers_new_history_save_load_and_fires_the_same_buttons(build_screen, recorded, binding_time,
                                                                             clock, on_window):
    root = on_window(build_screen(signed_in=True)).root
    menu = root.game_menu
    assert menu.items == (root.new_button, root.history_button, root.save_button, root.load_button)
    menu.dispatch("on_release")
    clock.step(frames=2)
    rows = [holder.children[0] for holder in reversed(menu._dropdown.container.children)]
    assert [(row.text, row.disabled) for row in rows] == [(b.text, b.disabled) for b in menu.items]
    assert [row.disabled for row in rows] == [False, True, True, False]
    rows[1].dispatch("on_release")  # history: disabled, nothing
    rows[0].dispatch("on_release")
    release(root.new_button)  # within New's 5 s: dropped, whichever way it comes
    assert [name for name, _, _ in recorded] == ["start_new_game"]
    assert recorded[0][1] == (root.new_button,)


def test_handlers_not_built_yet_are_named_once_each_and_their_buttons_stay_unbound(quorvan, build_screen, caplog):
    missing = set()
    for kind in ("single", "multi"):
        caplog.clear()
        with caplog.at_level("WARNING", logger="quorvan"):
            screen = build_screen(kind)
        named = [record.args for record in caplog.records if "left unbound" in record.getMessage()]
        widgets = {handler: widget for widget, _, handler, _ in BINDINGS[kind]}
        assert [widgets[handler] for _, handler in named] == [widget for widget, _ in named]
        assert len(named) == len({handler for _, handler in named})
        missing |= {handler for _, handler in named}
        for widget, _ in named:
            for button in buttons_of(screen.root, widget):
                release(button)  # an unbound button simply does nothing
    assert missing == STILL_MISSING
