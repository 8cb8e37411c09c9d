"""Dropped menus and selectors are freed: nothing handed to Kivy keeps them alive.

The rounded input is not among them: Kivy 2.3.1 keeps every TextInput it has made, its own included."""
import pytest

from support.kivy_env import collected

MAKERS = {
    "menu with rows": lambda ws: _menu(ws),
    "progress bar": lambda ws: ws.LabeledProgressBar(value=3),
    "switch": lambda ws: ws.ColoredSwitch(),
    "divider": lambda ws: ws.CustomDivider(),
    "spinner": lambda ws: ws.StyledSpinner(values=["A", "B"]),
    "tabbed panel": lambda ws: ws.CustomTabbedPanel(["One", "Two"], btn_bg_color=[0, 0, 1, 1],
                                                    btn_text_color=[1, 1, 1, 1]),
}


def _menu(ws):
    menu = ws.KivyMenu()
    menu.register(ws.RoundedButtonImg(text="New"))
    menu.open_menu()
    return menu


@pytest.mark.parametrize("kind", MAKERS)
def test_dropped_widget_is_freed(ws, clock, kind):
    def make():
        widget = MAKERS[kind](ws)
        clock.step(frames=2)
        return widget

    assert collected(make)
