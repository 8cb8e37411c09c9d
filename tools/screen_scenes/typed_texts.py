"""What the player types, refused or made drawable where the game takes it: the own seat with
the server's nickname, a nickname too long for the settings, an address holding control
characters in the sign-in form and in the friends panel, and the referral mail naming the
player."""
from screen_scenes import Scene
from screen_scenes.dashboard import friends_panel
from screen_scenes.settings import open_settings

HOSTILE_NICKNAME = "line1\nline2\rline3\tend\x00"
HOSTILE_ADDRESS = "a\x00b\x01\x07\x1b[31m\x7f\tc@example.com"
_kept = {}


def _window_popup():
    from kivy.core.window import Window
    return Window.children[0]


def _press(widget, english, chinese):
    from QuorvCode.widgetset import RoundedButtonImg
    [button] = [b for b in widget.walk(restrict=True) if isinstance(b, RoundedButtonImg) and b.text in (english, chinese)]
    button.dispatch("on_release")


def own_seat(quorvan):
    _kept["nickname"] = quorvan.params["nickname"]
    quorvan.params["nickname"] = HOSTILE_NICKNAME
    quorvan.GameScreen.update_player_local_display(player_id=0)


def nickname_back(quorvan):
    quorvan.params["nickname"] = _kept.pop("nickname")


def nickname_too_long(quorvan):
    popup = open_settings(quorvan)
    [field] = [w for w in popup.walk(restrict=True) if isinstance(w, quorvan.RoundedInput)]
    field.text = "Maximilian Alexander von Hohenzollern " * 4
    _press(popup, "Apply Settings", "保存设置")


def address_refused(quorvan):
    quorvan.IS_LOGGED_IN = False
    quorvan.open_login_popup(None)
    popup = _window_popup()
    email, password = [w for w in popup.walk(restrict=True) if isinstance(w, quorvan.RoundedInput)][:2]
    email.text, password.text = HOSTILE_ADDRESS, "correct horse"
    _press(popup, "Sign In", "登录")


def _with_panel(quorvan, then):
    """Opens the friends panel and calls then(panel) at the first frame it is on the table (it
    shows two frames after its build)."""
    from kivy.clock import Clock
    friends_panel(quorvan)

    def when_shown(dt):
        panels = [child for child in quorvan.GameScreen.game_app.root.children if hasattr(child, "email_input")]
        if not panels:
            return True  # asked again at the next frame
        then(panels[0])
        return False
    Clock.schedule_interval(when_shown, 0)


def _send_typed(address, service=None):
    def send(panel):
        from kivy.clock import Clock
        if service is not None:
            panel.service = service(panel.service)
        panel.email_input.text = address
        Clock.schedule_once(lambda dt: panel._on_send(), 0.4)
    return send


def friend_address_refused(quorvan):
    """Add Friend pressed once the panel's first list is there (its line would say so instead)."""
    _with_panel(quorvan, _send_typed(HOSTILE_ADDRESS))


def _no_account(lists):
    return type("NoAccount", (), {"send_friend_request": lambda self, email: (True, {"exists": False}),
                                  "__getattr__": lambda self, name: getattr(lists, name)})()


def friend_address_not_found(quorvan):
    """A long typed address that has no account: the panel's line shows it cut."""
    _with_panel(quorvan, _send_typed("maximilian.alexander.von.hohenzollern." * 4 + "@example.com", _no_account))


def referral_mail(quorvan):
    _with_panel(quorvan, lambda panel: panel.refer_friends(quorvan.language, "Ada\nLovelace\x00\x1b[31m"))


SCENES = [
    Scene("typed_texts_own_seat", own_seat, after=nickname_back),
    Scene("typed_texts_nickname_too_long", nickname_too_long),
    Scene("typed_texts_address_refused", address_refused),
    Scene("typed_texts_friend_address_refused", friend_address_refused),
    Scene("typed_texts_friend_address_not_found", friend_address_not_found),
    Scene("typed_texts_referral_mail", referral_mail),
]
