"""What the dashboard's tests share: the signed-in player and ways to find and wait for widgets."""
import time

from quorvan.popup_desk import buttons_of
from support.signed_in import FakeTokenStore


class Player:
    """A player signed in on the stand-in game server (see the `player` fixture)."""

    def __init__(self, quorvan, desk, server, account):
        self.quorvan, self.desk, self.server, self.account = quorvan, desk, server, account
        self.sign_outs, self.login_popups, self.profile_syncs, self.avatar_uploads = [], [], [], []

    def sign_in_client(self):
        from QuorvCode.services import netclient
        store = FakeTokenStore(self.server.api_url, *self.server.sign_in(self.account))
        self.quorvan.token_manager = store
        self.quorvan.api_client = netclient.NetClient(base_url=self.server.api_url, token_manager=store)

    def open_dashboard(self):
        """Presses the dashboard button and lets the opening run; the dashboard, or None."""
        self.quorvan.initialize_dashboard(None)
        self.desk.after(0.1)
        return dashboard_of(self.desk)


def dashboard_of(desk):
    """The open dashboard popup, or None."""
    return next((p for p in desk.popups() if p.title in ("Dashboard", "会员中心")), None)


def popup_titled(desk, title):
    return next((p for p in desk.popups() if p.title == title), None)


def button(widget, text):
    """The one button inside `widget` that shows `text`."""
    [found] = [b for b in buttons_of(widget) if b.text == text]
    return found


def watch_closing(popup):
    """A list that gets one entry each time `popup` starts to close."""
    closed = []
    popup.bind(on_dismiss=lambda *args: closed.append(True))
    return closed


def press(widget):
    widget.dispatch("on_release")


def wait_until(desk, condition, seconds=10.0):
    """Runs frames until `condition()` holds (work on other threads posts to the UI thread)."""
    end = time.monotonic() + seconds
    while not condition():
        assert time.monotonic() < end, "timed out"
        time.sleep(0.01)
        desk.after(0)


def open_password_form(quorvan, player, desk):
    """Opens the change-password form from the dashboard: (form, its three entries, its error line)."""
    chinese = quorvan.language == "CHN"
    dashboard = player.open_dashboard()
    closed = watch_closing(dashboard)
    press(button(dashboard, "修改密码" if chinese else "Change Password"))
    assert closed
    desk.settle()
    form = popup_titled(desk, "修改密码" if chinese else "Change Password")
    entries = [w for w in form.walk() if isinstance(w, quorvan.PasswordField)]
    [error_line] = [w for w in form.walk() if type(w).__name__ == "Label" and w.color == [1, 0, 0, 1]]
    return form, entries, error_line


def fill(entries, *texts):
    for entry, text in zip(entries, texts):
        entry.password_input.text = text
