"""Fixtures of the account dialogs' tests.

desk
    The popup desk (tests/quorvan/popup_desk.py): stepped clock, debounced bindings on it, the
    window's popups, and the single-player screen it made for the test.
table
    The desk's single-player table widget, shown as the active screen, with the sign-in
    button, the dashboard, save, load and history buttons and the message line; signed out.
account
    A fresh e-mail account on the session's stand-in game server.
signed_in
    signed_in(account): stores a fresh token pair of the account in the module's token store.
dialog
    dialog.open() opens the sign-in dialog and returns it; dialog.button(text), dialog.type(
    email, password), dialog.press(text) and dialog.status (the form's line) work on it.
wait_for(condition)
    Steps the clock until condition() holds (workers answer on their own time), or fails.
"""
import time

import pytest

from quorvan.popup_desk import buttons_of, closed_dialog_collected, desk, tap  # noqa: F401
from support.kivy_env import drain_image_loader


@pytest.fixture
def table(quorvan, desk, kivy_window):
    quorvan.IS_LOGGED_IN = False
    yield desk.show_table()
    drain_image_loader()


@pytest.fixture
def signed_in(quorvan, site_server):
    def sign_in(account):
        quorvan.token_manager.save_tokens(*site_server.sign_in(account))
    yield sign_in
    quorvan.token_manager.clear_tokens()


@pytest.fixture
def wait_for(desk):
    def wait(condition, timeout=10.0):
        deadline = time.monotonic() + timeout
        while not condition():
            assert time.monotonic() < deadline, "condition not reached"
            desk.clock.step(0.02)
            time.sleep(0.005)
    return wait


class SignInDialog:
    def __init__(self, quorvan, desk):
        self.quorvan = quorvan
        self.desk = desk
        self.popup = None

    def open(self, instance=None):
        self.quorvan.open_login_popup(instance)
        self.desk.settle()
        self.popup = self.desk.popups()[0]
        return self.popup

    def button(self, text):
        [found] = [b for b in buttons_of(self.popup) if b.text == text]
        return found

    def type(self, email="", password=""):
        email_bar = self.popup.content.children[-1]
        email_input, pass_input = email_bar.children[-1], email_bar.children[-2]
        email_input.text, pass_input.password_input.text = email, password

    def press(self, text, settle=True):
        tap(self.button(text))
        if settle:
            self.desk.settle()

    @property
    def status(self):
        return self.popup.content.children[-2].text

    @property
    def is_open(self):
        return self.popup in self.desk.popups()


@pytest.fixture
def dialog(quorvan, desk, table):
    return SignInDialog(quorvan, desk)
