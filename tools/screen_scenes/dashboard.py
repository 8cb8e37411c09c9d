"""The dashboard with its two tabs, and the deletion, feedback and password forms it opens.

The pictures are made offline: while a scene opens the dashboard, the connection check, the
sign-in and the profile read answer as for a signed-in player with some rounds played."""
import contextlib

from screen_scenes import Scene

MISSING = object()
PROFILE = {"email": "ada@example.com", "user_id": 7, "nickname": "Ada", "has_usable_password_flag": True}
RECORDS = {"current_level": 12, "current_exp": 340, "current_title_level": 3, "total_winning_rounds": 41,
           "total_losing_rounds": 29, "best_winning_score": 185, "worst_losing_score": -120}


class OfflineClient:
    def get_data_profile(self):
        return dict(PROFILE)


@contextlib.contextmanager
def signed_in(quorvan):
    names = ("is_connected", "IS_LOGGED_IN", "api_client", "update_local_params", "player_records")
    saved = {name: getattr(quorvan, name, MISSING) for name in names}
    saved_token = quorvan.token_manager.access_token
    quorvan.is_connected = lambda timeout=3: True
    quorvan.IS_LOGGED_IN = True
    quorvan.api_client = OfflineClient()
    quorvan.update_local_params = lambda profile, client: None
    quorvan.player_records = dict(saved["player_records"], **RECORDS)
    quorvan.token_manager.access_token = "offline"
    try:
        yield
    finally:
        for name, value in saved.items():
            if value is MISSING:
                delattr(quorvan, name)
            else:
                setattr(quorvan, name, value)
        quorvan.token_manager.access_token = saved_token


def open_dashboard(quorvan):
    from kivy.core.window import Window
    with signed_in(quorvan):
        quorvan.open_dashboard_popup(quorvan.language)
    return Window.children[0]


def pressed(popup, text):
    from QuorvCode.widgetset import RoundedButtonImg
    [button] = [b for b in popup.walk(restrict=True) if isinstance(b, RoundedButtonImg) and b.text == text]
    button.dispatch("on_release")


def texts(quorvan, english, chinese):
    return chinese if quorvan.language == "CHN" else english


def dashboard_stats(quorvan):
    open_dashboard(quorvan)


def dashboard_stats_mobile(quorvan):
    desktop, quorvan.IS_MOBILE = quorvan.IS_MOBILE, True
    try:
        open_dashboard(quorvan)
    finally:
        quorvan.IS_MOBILE = desktop


def dashboard_friends(quorvan):
    popup = open_dashboard(quorvan)
    [tabs] = [w for w in popup.walk(restrict=True) if type(w).__name__ == "CustomTabbedPanel"]
    tabs.select_tab(1)


def dashboard_delete(quorvan):
    pressed(open_dashboard(quorvan), texts(quorvan, "Delete", "删除账号"))


def dashboard_feedback(quorvan):
    pressed(open_dashboard(quorvan), texts(quorvan, "Feedback", "反馈意见"))


def dashboard_password(quorvan):
    pressed(open_dashboard(quorvan), texts(quorvan, "Change Password", "修改密码"))


SCENES = [
    Scene("dashboard_stats", dashboard_stats),
    Scene("dashboard_stats_mobile", dashboard_stats_mobile),
    Scene("dashboard_friends", dashboard_friends),
    Scene("dashboard_delete", dashboard_delete),
    Scene("dashboard_feedback", dashboard_feedback),
    Scene("dashboard_password", dashboard_password),
]
