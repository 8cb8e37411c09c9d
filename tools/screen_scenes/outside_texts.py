"""Texts from outside at a hostile length, or such as no label can draw as they are, each shown
where the game shows it: other players' names at the table, in a chat line, an invitation and a
join request, the mute list, the friends panel, the leaderboard and the dashboard, and a server's
error in the sign-in dialog. Every text goes in through the handler or panel that takes it from
the server."""
import types

from screen_scenes import Scene, popups
from screen_scenes.dashboard import PROFILE, open_dashboard, tables_listed
from screen_scenes.dashboard import friends_panel as open_friends_panel
from screen_scenes.screens import multi_player_table

LATIN = "Maximilian Alexander von Hohenzollern " * 200
WIDE = "W" * 5000
CJK = "龍" * 5000


def _table(kind, **data):
    return {"type": kind, "data": data}


def _event(name, **data):
    return {"type": "notify", "data": {"event": name, **data}}


def _presence(name, **data):
    return types.SimpleNamespace(type="notify", data={"event": name, **data})


def table(quorvan):
    quorvan.my_seat_no, quorvan.is_table_host = 0, True
    seats = {"0": {"user_id": 1, "nickname": "Mei", "avatar": None, "title_level": 2}}
    for seat, name in ((1, LATIN), (2, CJK), (3, WIDE)):
        seats[str(seat)] = {"user_id": 10 + seat, "nickname": name, "avatar": None, "title_level": 3}
    quorvan.on_table_ws_event(_table("table_state", seats=seats))
    quorvan.on_table_ws_event(_event("table.chat_message", sender_name=WIDE, message="Hello there! " * 1000))
    quorvan.on_table_ws_event(_event("score.total", total_attack_score="9" * 5000, round=1))


def invitation(quorvan):
    quorvan.on_ws_event(_presence("table.invite", host_id=7, host_name=WIDE, table_id="t1"))


def join_request(quorvan):
    quorvan.on_ws_event(_presence("table.join_request", request_id="r1", requester_nickname=CJK))


class LongNamedPlayers(popups.TablePlayers):
    players = {LATIN: 1, WIDE: 2, CJK: 3}


def mute(quorvan):
    popups.mute(quorvan, LongNamedPlayers)


class Friends:
    """The friends service's answers: friends, requests and a table, every name hostile."""

    def list_friends(self):
        friends = [{"id": 2, "nickname": LATIN, "email": "a@example.com", "current_level": "7" * 5000,
                    "online": True, "in_table": False},
                   {"id": 3, "nickname": "", "email": WIDE + "@example.com", "current_level": 4, "online": False}]
        tables = {"t1": {"table_status": "waiting", "host_id": 3, "host_nickname": CJK, "host_email": "c@example.com",
                         "host_title_level": 5}}
        return True, {}, friends, tables

    def list_inbox(self):
        return True, {}, [{"id": 9, "from_user": {"id": 4, "nickname": WIDE, "email": "d@example.com"}}]

    def list_outbox(self):
        return False, {"message": "Server says no. " * 1000}, []


def friends_panel(quorvan):
    open_friends_panel(quorvan, Friends())


def friends_tables(quorvan):
    friends_panel(quorvan)
    tables_listed(quorvan)


def show_leaderboard(quorvan, entries, my_user_id):
    from QuorvCode.rankboard import LeaderBoardPanel
    panel = LeaderBoardPanel(lst_players={"all": entries}, num_to_show=10, language=quorvan.language,
                             my_user_id=my_user_id, btn_bg_color=quorvan.button_color,
                             btn_text_color=quorvan.bn_text_color)
    panel.pos_hint = {"center_x": 0.5, "center_y": 0.5}
    panel.size_hint = (0.6, 0.85)
    panel.font_name = quorvan.font_regular
    panel.font_sp = quorvan.GameScreen.font_size
    quorvan.GameScreen.game_app.root.add_widget(panel)


def leaderboard(quorvan):
    names = [LATIN, WIDE, CJK, "Bo"]
    show_leaderboard(quorvan, [{"rank": n + 1, "player": name, "level": 3, "score": "8" * 5000, "status": "online",
                                "user_id": n} for n, name in enumerate(names)], my_user_id=0)


def dashboard(quorvan):
    saved = dict(PROFILE)
    PROFILE["nickname"] = WIDE
    try:
        open_dashboard(quorvan)
    finally:
        PROFILE.clear()
        PROFILE.update(saved)


class Refusing:
    """A server that refuses the sign-in with a very long error; it stands in while the scene shows."""
    replaced = None

    def login(self, email, password, **_):
        return types.SimpleNamespace(json=lambda: {"error": "Sign-in refused: " + LATIN})


def sign_in_refused(quorvan):
    from kivy.core.window import Window
    from QuorvCode.widgetset import RoundedInput, RoundedButtonImg
    quorvan.IS_LOGGED_IN = False
    quorvan.open_login_popup(None)
    popup = Window.children[0]
    email, password = [w for w in popup.walk(restrict=True) if isinstance(w, RoundedInput)][:2]
    email.text, password.text = "ada@example.com", "correct horse"
    Refusing.replaced, quorvan.api_client = quorvan.api_client, Refusing()
    [button] = [b for b in popup.walk(restrict=True)
                if isinstance(b, RoundedButtonImg) and b.text in ("Sign In", "登录")]
    button.dispatch("on_release")


def client_back(quorvan):
    quorvan.api_client, Refusing.replaced = Refusing.replaced, None


def table_left(quorvan):
    quorvan.my_seat_no, quorvan.is_table_host = None, False
    quorvan.table_seats = quorvan.table_seats_default


# Texts no label can draw as they are: lone surrogates (as JSON's "\ud800" reads), NUL and other
# control characters; and title levels the game has no title for.
BROKEN_NAMES = ["Nu\x00ll", "Ada\ud800", "Esc\x1b[31mape\x07", "Line\u2028Two\u2029"]
BROKEN_CHAT = "before\x00after \udfff tab\there\x0bvt\x0cff\x7fdel\x08bs"


def broken_table(quorvan):
    quorvan.my_seat_no, quorvan.is_table_host = 0, True
    seats = {"0": {"user_id": 1, "nickname": "Mei", "avatar": None, "title_level": 2}}
    for seat, (name, level) in enumerate(zip(BROKEN_NAMES[1:], (10 ** 30, -1, 13)), start=1):
        seats[str(seat)] = {"user_id": 10 + seat, "nickname": name, "avatar": None, "title_level": level}
    quorvan.on_table_ws_event(_table("table_state", seats=seats))
    quorvan.on_table_ws_event(_event("table.chat_message", sender_name=BROKEN_NAMES[0], message=BROKEN_CHAT))


def broken_invitation(quorvan):
    quorvan.on_ws_event(_presence("table.invite", host_id=7, host_name="Host\ud800\x1b\x00!", table_id="t1"))


class BrokenFriends:
    """The friends service's answers with every name broken, and more friends than a list shows."""

    def list_friends(self):
        friends = [{"id": n + 2, "nickname": name, "email": "a@example.com", "current_level": 3, "online": n % 2 == 0}
                   for n, name in enumerate(BROKEN_NAMES)]
        friends += [{"id": 100 + n, "nickname": f"Friend {n}", "current_level": 1} for n in range(50)]
        tables = {"t1": {"table_status": "waiting", "host_id": 3, "host_nickname": BROKEN_NAMES[1],
                         "host_email": "c@example.com", "host_title_level": 10 ** 400}}
        return True, {}, friends, tables

    def list_inbox(self):
        return True, {}, [{"id": 9, "from_user": {"id": 4, "nickname": BROKEN_NAMES[2], "email": "d@example.com"}}]

    def list_outbox(self):
        return True, {}, []


def broken_friends(quorvan):
    open_friends_panel(quorvan, BrokenFriends())


def broken_friend_tables(quorvan):
    broken_friends(quorvan)
    tables_listed(quorvan)


def broken_leaderboard(quorvan):
    show_leaderboard(quorvan, [{"rank": n + 1, "player": name, "level": 3, "score": "1\x002\ud8003",
                                "status": "on\x00line", "user_id": n} for n, name in enumerate(BROKEN_NAMES)],
                     my_user_id=1)


SCENES = [
    Scene("outside_texts_table", table, multi_player_table, table_left),
    Scene("outside_texts_invitation", invitation),
    Scene("outside_texts_join_request", join_request),
    Scene("outside_texts_mute", mute),
    Scene("outside_texts_friends", friends_panel),
    Scene("outside_texts_friend_tables", friends_tables),
    Scene("outside_texts_leaderboard", leaderboard),
    Scene("outside_texts_dashboard", dashboard),
    Scene("outside_texts_sign_in_refused", sign_in_refused, after=client_back),
    Scene("undrawable_texts_table", broken_table, multi_player_table, table_left),
    Scene("undrawable_texts_invitation", broken_invitation),
    Scene("undrawable_texts_friends", broken_friends),
    Scene("undrawable_texts_friend_tables", broken_friend_tables),
    Scene("undrawable_texts_leaderboard", broken_leaderboard),
]
