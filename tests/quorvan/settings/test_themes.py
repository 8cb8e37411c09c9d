"""The main colour theme and the button theme, switched on the table screens at run time."""
import logging
import types

import pytest

DARK = {"clear": (0.059, 0.067, 0.125, 1), "text": (1, 1, 1, 1), "input_bg": (0.2, 0.2, 0.2, 0.8)}
LIGHT = {"clear": (0.941, 0.957, 1.0, 1), "text": (0, 0, 0, 1), "input_bg": (0.8, 0.8, 0.8, 0.8)}


def close(a, b):
    return len(a) == len(b) and all(abs(x - y) < 1e-3 for x, y in zip(a, b))


def seat_labels(root):
    return [label for name in ("player_name_label", "player_title_label", "player_host_label")
            for label in getattr(root, name)]


def kit_buttons(root, quorvan):
    return [w for w in root.walk(restrict=True) if isinstance(w, quorvan.RoundedButtonImg)
            and not isinstance(w, quorvan.KivyMenu) and w is not root.score_label_2]


@pytest.fixture
def running_app(quorvan, monkeypatch):
    """The running application as the theme switch reaches it: its themed background."""
    from kivy.app import App
    app = types.SimpleNamespace(root_layout=quorvan.AppBackground(theme="Dark"))
    monkeypatch.setattr(App, "_running_app", app)
    return app


@pytest.fixture
def window_colour(quorvan):
    saved = quorvan.Window.clearcolor
    yield
    quorvan.Window.clearcolor = saved


@pytest.fixture
def menu_panel(table, monkeypatch):
    made = []
    monkeypatch.setattr(table.game_menu, "set_menu_panel_color", lambda rgba, theme="dark": made.append((rgba, theme)),
                        raising=False)
    return made


def theme_logs(caplog):
    return [r.getMessage() for r in caplog.records if r.name == "quorvan" and "heme" in r.getMessage()]


@pytest.mark.parametrize("name, colours", [("Light", LIGHT), ("Dark", DARK)])
def test_a_main_theme_colours_the_window_the_message_line_and_the_seats(
        quorvan, table, running_app, window_colour, menu_panel, name, colours):
    buttons_before = [list(b.text_color) for b in kit_buttons(table, quorvan)]
    quorvan.on_theme_main_selected(None, theme_main_name="Light" if name == "Dark" else "Dark")
    quorvan.on_theme_main_selected(None, name)
    assert quorvan.theme_main == name
    assert close(quorvan.Window.clearcolor, colours["clear"]) and close(quorvan.background_color, colours["clear"])
    assert close(quorvan.input_bg_color, colours["input_bg"]) and close(quorvan.input_text_color, colours["text"])
    assert running_app.root_layout.theme == name
    assert [tuple(label.color) for label in [table.message_label, *seat_labels(table)]] == [colours["text"]] * 13
    assert close(menu_panel[-1][0], colours["clear"]) and menu_panel[-1][1] == name
    assert [list(b.text_color) for b in kit_buttons(table, quorvan)] == buttons_before


def test_the_multi_player_screen_has_no_menu_and_takes_the_rest(quorvan, desk, running_app, window_colour):
    screen = quorvan.MultiPlayerScreen(name="multi_player")
    quorvan.GameScreen.game_app = screen
    quorvan.on_theme_main_selected(None, "Light")
    assert not hasattr(screen.root, "game_menu")
    assert [tuple(label.color) for label in [screen.root.message_label, *seat_labels(screen.root)]] == [
        LIGHT["text"]] * 13


@pytest.mark.parametrize("name", ["", "Blue"])
def test_a_main_theme_without_colours_changes_no_colour(quorvan, table, running_app, window_colour, caplog, name):
    quorvan.on_theme_main_selected(None, "Dark")
    caplog.set_level(logging.INFO, logger="quorvan")
    quorvan.on_theme_main_selected(None, "Light" if name else "Dark")
    caplog.clear()
    before = (quorvan.Window.clearcolor[:], quorvan.window_text_color, tuple(table.message_label.color))
    quorvan.on_theme_main_selected(None, name)
    assert theme_logs(caplog)[0] == f"Theme_main selected: {name}"
    assert (quorvan.Window.clearcolor[:], quorvan.window_text_color, tuple(table.message_label.color)) == before
    # An empty name is kept as it came; a name without colours leaves the theme in force.
    assert quorvan.theme_main == ("" if not name else "Light")


def test_night_gives_every_kit_widget_its_colours_but_the_score_keeps_its_red(quorvan, table, caplog):
    caplog.set_level(logging.INFO, logger="quorvan")
    quorvan.on_theme_selected(None, "Night")
    assert theme_logs(caplog) == [
        "Theme selected: Night, theme={'button_bg': (0.4, 0.4, 0.3, 1), 'bn_text_color': (1, 1, 1, 1)}"]
    assert (quorvan.background_theme, quorvan.button_color, quorvan.bn_text_color) == (
        "Night", (0.4, 0.4, 0.3, 1), (1, 1, 1, 1))
    buttons = kit_buttons(table, quorvan)
    assert buttons and all(close(b.text_color, (1, 1, 1, 1)) and close(b._custom_bg, (0.4, 0.4, 0.3, 1))
                           for b in buttons)
    assert close(table.score_label_2.text_color, (0.9, 0.1, 0.1, 1))
    # The plain labels keep the main theme's colour.
    assert tuple(table.message_label.color) == tuple(quorvan.window_text_color)


def test_morning_and_noon_share_the_text_colour_and_differ_in_surface(quorvan, table):
    quorvan.on_theme_selected(None, "Morning")
    morning = (list(table.new_button.text_color), list(table.new_button._custom_bg))
    quorvan.on_theme_selected(None, "Noon")
    noon = (list(table.new_button.text_color), list(table.new_button._custom_bg))
    assert close(morning[0], noon[0]) and not close(morning[1], noon[1])


@pytest.mark.parametrize("name", ["", "Sunset"])
def test_a_button_theme_not_in_the_table_only_logs(quorvan, table, caplog, name):
    caplog.set_level(logging.INFO, logger="quorvan")
    before = (quorvan.background_theme, quorvan.button_color, list(table.new_button.text_color))
    quorvan.on_theme_selected(None, name)
    assert theme_logs(caplog) == [f"Theme selected: {name}, theme=None"]
    assert (quorvan.background_theme, quorvan.button_color, list(table.new_button.text_color)) == before


def test_an_open_popup_keeps_its_colours_while_the_table_behind_it_changes(quorvan, table, settings):
    view = settings.open()
    apply = view.button("Apply Settings")
    before = list(apply.text_color), list(apply._custom_bg)
    quorvan.on_theme_selected(None, "Evening")
    assert (list(apply.text_color), list(apply._custom_bg)) == before
    assert close(table.new_button.text_color, (0.9, 0.9, 0.1, 1))


def test_a_field_built_after_a_switch_to_light_takes_the_light_colours(quorvan, table, running_app, window_colour,
                                                                         settings):
    quorvan.on_theme_main_selected(None, "Light")
    view = settings.open()
    assert close(view.name_input.bg_color, LIGHT["input_bg"])
