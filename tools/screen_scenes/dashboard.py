"""The dashboard with its two tabs, the deletion, feedback and password forms it opens, and the
friends panel and the leaderboard over the table, their lists full.

The pictures are made offline: while a scene opens the dashboard, the connection check, the
sign-in, the profile read and the leaderboard answer as for a signed-in player with some rounds
played; the friends panel reads a stand-in friends service."""
import contextlib
import threading

from screen_scenes import Scene, run_frames, wait_for_answers
from support.friends_lists import ListedFriends

MISSING = object()
PROFILE = {"email": "ada@example.com", "user_id": 7, "nickname": "Ada", "has_usable_password_flag": True}
RECORDS = {"current_level": 12, "current_exp": 340, "current_title_level": 3, "total_winning_rounds": 41,
           "total_losing_rounds": 29, "best_winning_score": 185, "worst_losing_score": -120}


NAMES = ["Mei", "Bo", "Lin", "Kai", "Ada", "小龙", "Rosa", "Yuki", "阿明", "Omar"]
LEADERS = 100  # the most rows a leaderboard tab shows


def leaderboard_entry(n):
    return {"rank": n, "player": f"{NAMES[n % len(NAMES)]} {n}", "level": max(1, 60 - n // 2),
            "score": str(12000 - 97 * n), "status": "online" if n % 3 == 0 else "offline", "user_id": n}


class OfflineClient:
    def get_data_profile(self):
        return dict(PROFILE)

    def get_leaderboard(self, num_to_show=20, is_around_me=False):
        everyone = [leaderboard_entry(n) for n in range(1, num_to_show + 1)]
        return {"results_by_category": {"all": everyone, "monthly": everyone[:30], "weekly": everyone[:8]}}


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
        wait_for_answers()  # the opening reads the stand-ins on its worker
    run_frames(0.3)  # the popup's opening animation, which a press at once would cut short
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


def person(n):
    return {"id": n, "nickname": f"{NAMES[n % len(NAMES)]} {n}", "email": f"player{n}@example.com",
            "current_level": 1 + n % 40}


def friends(service=ListedFriends):
    """The friends service's answers: as many friends and requests of each kind as the panel
    lists, some friends online or at a table, and as many open tables."""
    shown = range(1, 21)
    return service(
        friends=[{**person(n), "online": n % 2 == 0, "in_table": n % 5 == 0} for n in shown],
        inbox=[{"id": n, "from_user": person(200 + n)} for n in shown],
        outbox=[{"id": 50 + n, "to_user": person(300 + n)} for n in shown],
        tables={f"t{n}": {"table_status": "started" if n % 4 == 0 else "waiting", "host_id": 100 + n,
                          "host_nickname": person(100 + n)["nickname"], "host_email": f"host{n}@example.com",
                          "host_title_level": 1 + n % 13} for n in shown})


def friends_panel(quorvan, service=None):
    quorvan.on_open_friend_panel(service or friends())


def tables_listed(quorvan):
    """The friends panel lists its open tables, once it is on the table with its first list."""
    from kivy.clock import Clock

    from support.threads import background_calls, outcomes_waiting

    def when_shown(dt):
        root = quorvan.GameScreen.game_app.root
        panels = [child for child in root.children if hasattr(child, "select_table")]
        fill = getattr(panels[0], "_fill", None) if panels else None
        if not panels or background_calls() or outcomes_waiting() or (fill is not None and not fill.stopped):
            return True  # asked again at the next frame
        Clock.schedule_once(lambda dt: panels[0].select_table(), 0)
        return False
    Clock.schedule_interval(when_shown, 0)


def friends_tables(quorvan):
    friends_panel(quorvan)
    tables_listed(quorvan)


# Answers that a loading scene keeps back until its picture has been taken.
HELD = threading.Event()


class HeldFriends(ListedFriends):
    def list_friends(self):
        HELD.wait(30)
        return super().list_friends()


class HeldClient(OfflineClient):
    def get_leaderboard(self, num_to_show=20, is_around_me=False):
        HELD.wait(30)
        return super().get_leaderboard(num_to_show, is_around_me)


def answers_given(quorvan):
    """After a loading scene's picture: the answers come, on the scene's own table."""
    HELD.set()
    wait_for_answers()
    HELD.clear()


def friends_panel_loading(quorvan):
    """The panel while its lists are on their way."""
    friends_panel(quorvan, friends(HeldFriends))


def leaderboard(quorvan, client=OfflineClient):
    """The dashboard's Leaderboard button pressed, with the longest list a tab shows."""
    ui = quorvan.game_params["ui"]
    asked, ui["num_leaderboard_entries"] = ui["num_leaderboard_entries"], LEADERS
    try:
        with signed_in(quorvan):
            popup = open_dashboard(quorvan)
            [tabs] = [w for w in popup.walk(restrict=True) if type(w).__name__ == "CustomTabbedPanel"]
            tabs.select_tab(1)
            quorvan.api_client = client()
            pressed(popup, texts(quorvan, "Leaderboard", "排行榜"))
    finally:
        ui["num_leaderboard_entries"] = asked


def leaderboard_loading(quorvan):
    """The table while the leaderboard is on its way: the dashboard closed, the loading line."""
    leaderboard(quorvan, HeldClient)


SCENES = [
    Scene("dashboard_stats", dashboard_stats),
    Scene("dashboard_stats_mobile", dashboard_stats_mobile),
    Scene("dashboard_friends", dashboard_friends),
    Scene("dashboard_delete", dashboard_delete),
    Scene("dashboard_feedback", dashboard_feedback),
    Scene("dashboard_password", dashboard_password),
    Scene("friends_panel", friends_panel),
    Scene("friends_panel_loading", friends_panel_loading, after=answers_given, answered=False),
    Scene("friends_tables", friends_tables),
    Scene("leaderboard", leaderboard),
    Scene("leaderboard_loading", leaderboard_loading, after=answers_given, answered=False),
]
