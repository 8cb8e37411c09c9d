"""The friends panel module under the test display, and a controller that records calls."""
import pytest

from support.kivy_env import finish_fill
from support.threads import abandon_background_calls, finish_background_calls


@pytest.fixture(autouse=True)
def no_late_answers():
    """The panels' calls to the server end with their test."""
    yield
    abandon_background_calls()


@pytest.fixture
def fp(kivy_window, package_fonts):
    from QuorvCode import friendpanel
    return friendpanel


class Recorder:
    """Stands in for the panel as a row's controller: records each call by name."""

    def __init__(self):
        self.calls = []

    def __getattr__(self, name):
        if name.startswith("__"):
            raise AttributeError(name)
        return lambda *args: self.calls.append((name, *args))


@pytest.fixture
def controller():
    return Recorder()


COLOURS = {"btn_bg_color": [0.2, 0.3, 0.5, 1], "btn_text_color": [1, 1, 1, 1]}


@pytest.fixture
def players(game_server):
    """Ada (the player), Bo, Cy, Dee and Eve on the stand-in game server."""
    return {name: game_server.add_account(f"{name.lower()}@example.com", "correct horse", nickname=name)
            for name in ("Ada", "Bo", "Cy", "Dee", "Eve")}


@pytest.fixture
def service(client_for, players):
    from QuorvCode.services.friendlink import FriendLink
    return FriendLink(client_for(players["Ada"]))


@pytest.fixture
def table_widget(on_window):
    """table_widget(**attributes): the game table widget as the panel reaches it (a layout with a
    message label and the two entry points it hands tables to) laid on the window. The entry
    points record their calls in `calls` unless an attribute replaces them; None removes one."""
    from kivy.uix.floatlayout import FloatLayout
    from kivy.uix.label import Label

    def make(**attributes):
        widget = FloatLayout()
        widget.message_label = Label()
        widget.calls = []
        entries = {"create_table_callback": lambda together_list=None: widget.calls.append(("create", together_list)),
                   "join_table_callback": lambda table_id=None: widget.calls.append(("join", table_id))}
        for name, value in {**entries, **attributes}.items():
            if value is not None:
                setattr(widget, name, value)
        return on_window(widget)
    return make


@pytest.fixture
def filled(clock):
    """filled(panel): the panel once its list has all its rows, the clock stepped until then."""
    return lambda panel: finish_fill(clock, panel)


@pytest.fixture
def make_panel(fp, service, clock, filled):
    """make_panel(language=..., **settings): a panel over the stand-in, its first refresh run
    and its list filled."""
    def make(language="ENG", refresh=True, **settings):
        panel = fp.FriendsPanel(service=service, language=language, my_nickname="Ada", **COLOURS, **settings)
        if refresh:
            clock.step(0.1)
            filled(panel)
        return panel
    yield make
    clock.step(0.1)  # first refreshes still due run while the server is there
    finish_background_calls(clock.step)


def rows(panel):
    """The rows of the panel's list, top to bottom."""
    return list(reversed(panel.grid.children))


def listed(panel):
    """(kind, name text) of each row of the list, top to bottom."""
    return [(getattr(row, "kind", "table"), row.name_label.text) for row in rows(panel)]


@pytest.fixture
def popups(kivy_window):
    """popups(): the popups open on the window; any left open are closed when the test ends."""
    from kivy.uix.popup import Popup

    def open_now():
        return [w for w in kivy_window.children if isinstance(w, Popup)]
    yield open_now
    for popup in open_now():
        popup.dismiss(animation=False)
