"""The module's small popups and widgets."""
import types

from screen_scenes import Scene


def chinese(quorvan):
    return quorvan.language == "CHN"


def warning(quorvan):
    quorvan.open_warning_popup("保存游戏" if chinese(quorvan) else "Save Game",
                               "这一局快结束了，不需要保存。" if chinese(quorvan) else
                               "This round is almost done, no need to save game.")


def warning_disabled(quorvan):
    quorvan.open_warning_popup("登录提醒" if chinese(quorvan) else "Login Reminder",
                               "创建免费账号，登录后，\n您的游戏经验将保存在服务器，\n可在不同设备间同步。" if chinese(quorvan) else
                               "By creating a free account and logging in, \nyour game experience will be saved on "
                               "the server, \nand can be synchronized across different devices.", True)


def help_popup(quorvan):
    quorvan.open_help_popup(None)


def hyperlink_label(quorvan):
    label = quorvan.HyperlinkLabel(size_hint=(0.5, 0.1), pos_hint={"center_x": 0.5, "center_y": 0.45},
                                   font_size=quorvan.GameScreen.font_size)
    label.set_link_text("Site", "https://example.org/how?x=[1]&y=2", "Rules & tips [new]")
    quorvan.GameScreen.game_app.root.add_widget(label)


def table_invitation(quorvan):
    quorvan.on_table_invite_popup(host_id=7, host_name="Ada [host]", table_id="t1")


def join_request(quorvan):
    quorvan.on_join_request_popup(request_id="r1", requester_nickname="Bo")


def chat(quorvan):
    quorvan.table_ws = types.SimpleNamespace(table_id="t1")
    quorvan.open_chat_popup(None)


class TablePlayers:
    """The server's list of the table's human players, as the mute popup asks for it."""
    players = {"Ada": 1, "Bo": 2, "Cy": 3}

    def get_table_human_players(self, table_id):
        return {"ok": True, "players": dict(self.players)}


def mute(quorvan, players=TablePlayers):
    quorvan.is_table_host = True
    quorvan.table_ws = types.SimpleNamespace(table_id="t1")
    real_client, quorvan.api_client = quorvan.api_client, players()
    try:
        quorvan.open_mute_popup(None)
    finally:
        quorvan.api_client = real_client


def ad_offer(quorvan):
    quorvan.IS_MOBILE = True
    try:
        quorvan.open_ad_popup(None)
    finally:
        quorvan.IS_MOBILE = False


SCENES = [
    Scene("warning_popup", warning),
    Scene("warning_popup_disabled", warning_disabled),
    Scene("help_popup", help_popup),
    Scene("hyperlink_label", hyperlink_label),
    Scene("table_invite_popup", table_invitation),
    Scene("join_request_popup", join_request),
    Scene("chat_popup", chat),
    Scene("mute_popup", mute),
    Scene("ad_offer_popup", ad_offer),
]
