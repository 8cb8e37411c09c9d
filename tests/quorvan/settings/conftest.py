"""Fixtures of the settings area's tests.

desk, closed_dialog_collected
    The popups' desk and the collection check of a closed popup (quorvan/popup_desk.py).
table
    The desk's single-player screen, shown as the active table: its table widget. The avatars
    it loads are handed over before the test ends.
audio
    An audio device: NO_AUDIO_DRIVER false, the sound loader a recorder (sound_loader), and
    the music and the card-dealing effect loaded as recorded sounds.
settings
    settings.open() presses the settings button's handler and returns a SettingsView of the
    popup: its widgets by role, and press(widget) to release a button or switch.
signed_in
    The player signed in on the session's stand-in game server: IS_LOGGED_IN true and
    api_client a client of a new account there; gives the account.
"""
import itertools
import types

import pytest

from quorvan.popup_desk import closed_dialog_collected, desk  # noqa: F401
from support.kivy_env import drain_image_loader

_accounts = itertools.count(1)


@pytest.fixture
def table(desk):
    desk.settle()
    yield desk.table
    drain_image_loader(frame=lambda: desk.clock.step(0.05))


@pytest.fixture
def audio(quorvan, sound_loader, monkeypatch):
    monkeypatch.setattr(quorvan, "NO_AUDIO_DRIVER", False)
    monkeypatch.setattr(quorvan, "bg_music", sound_loader.load("old-music"))
    monkeypatch.setattr(quorvan, "sound_deal_cards", sound_loader.load("deal"))
    sound_loader.events.clear()
    return sound_loader


class SettingsView:
    """The widgets of one opening of the settings popup, found by kind and text."""

    def __init__(self, quorvan, desk, popup):
        self.quorvan, self.desk, self.popup = quorvan, desk, popup
        widgets = list(popup.content.walk(restrict=True))
        [self.name_input] = [w for w in widgets if isinstance(w, quorvan.RoundedInput)]
        self.music_switch, self.sound_switch = [w for w in widgets if isinstance(w, quorvan.ColoredSwitch)]
        self.main_theme, self.button_theme, self.seats = [w for w in widgets if isinstance(w, quorvan.StyledSpinner)]
        self.buttons = {w.text: w for w in widgets if isinstance(w, quorvan.RoundedButtonImg)
                        and not isinstance(w.parent, quorvan.StyledSpinner)}
        self.labels = [w.text for w in widgets if isinstance(w, quorvan.RoundedLabel)]

    def press(self, widget):
        widget.dispatch("on_release")
        self.desk.settle()

    def button(self, text):
        return self.buttons[text]

    @property
    def is_open(self):
        return self.popup in self.desk.popups()


@pytest.fixture
def settings(quorvan, desk, table):
    def open_popup():
        quorvan.open_settings_popup(None)
        desk.settle()
        popup = desk.popups()[0]
        return SettingsView(quorvan, desk, popup)
    return types.SimpleNamespace(open=open_popup)


@pytest.fixture
def signed_in(quorvan, site_server, monkeypatch):
    from QuorvCode.services import netclient
    from support.signed_in import FakeTokenStore
    account = site_server.add_account(email=f"settings-{next(_accounts)}@example.com")
    store = FakeTokenStore(site_server.api_url, *site_server.sign_in(account))
    monkeypatch.setattr(quorvan, "api_client", netclient.NetClient(base_url=site_server.api_url, token_manager=store))
    monkeypatch.setattr(quorvan, "IS_LOGGED_IN", True)
    yield account
    with site_server.world.lock:  # a leaderboard of the session's server lists only the accounts of its own test
        site_server.world.accounts.pop(account.user_id, None)
