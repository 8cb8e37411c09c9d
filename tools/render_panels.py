"""Renders the friends panel, its popups and the leaderboard panel to PNG files.

    .venv/bin/python tools/render_panels.py [output folder]   (default: build/render)

The panels are laid over a stand-in game table as the application opens them, and read
their data through the real friends service from the tests' stand-in game server.
Writes friends_list.png, friends_tables.png, friends_invite.png, friends_refer.png,
friends_list_chn.png and leaderboard_<tab>.png. Without a display it starts its own Xvfb.
"""
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path[:0] = [ROOT, os.path.join(ROOT, "tests")]

from support.display import headless_environment, stop_display  # noqa: E402

headless_environment()

from kivy.config import Config  # noqa: E402

Config.set("graphics", "width", "1280")
Config.set("graphics", "height", "800")

from kivy.base import EventLoop  # noqa: E402
from kivy.clock import Clock  # noqa: E402
from kivy.core.text import DEFAULT_FONT, LabelBase  # noqa: E402
from kivy.core.window import Window  # noqa: E402
from kivy.resources import resource_add_path  # noqa: E402
from kivy.uix.floatlayout import FloatLayout  # noqa: E402
from kivy.uix.label import Label  # noqa: E402

from QuorvCode import friendpanel, rankboard  # noqa: E402
from QuorvCode import widgetset as ws  # noqa: E402
from QuorvCode.services.friendlink import FriendLink  # noqa: E402
from QuorvCode.services.netclient import NetClient  # noqa: E402
from support.gameserver.server import GameServer  # noqa: E402
from support.gameserver.world import Table  # noqa: E402
from support.signed_in import FakeTokenStore  # noqa: E402
from support.threads import finish_background_calls  # noqa: E402

FONT = os.path.join(ROOT, "QuorvCode", "fonts", "NotoSansSC-Regular.ttf")
BOLD_FONT = os.path.join(ROOT, "QuorvCode", "fonts", "NotoSansSC-Bold.ttf")
FONT_SIZE = 16
BUTTON = list(ws.BTN_DEFAULT)
BUTTON_TEXT = list(ws.TEXT_PRIMARY)


def settle(seconds=0.4):
    """Runs frames for `seconds`, then on until the panels' server calls have answered."""
    end = Clock.get_time() + seconds
    while Clock.get_time() < end:
        EventLoop.idle()
    finish_background_calls(EventLoop.idle)


def table_widget():
    """The game table as the panels see it: a layout with its message line."""
    root = ws.AppBackground(theme="Dark")
    table = FloatLayout()
    table.message_label = Label(text="", size_hint=(1, 0.05), pos_hint={"x": 0, "y": 0}, font_name=FONT)
    table.add_widget(table.message_label)
    root.add_widget(table)
    Window.add_widget(root)
    return root, table


def friends_world(server):
    world = server.world
    names = ("Ada", "Bo", "Cy", "Dee", "Eve", "Fay", "Gus")
    people = {n: server.add_account(f"{n.lower()}@example.com", "correct horse", nickname=n) for n in names}
    ada = people["Ada"]
    for name, level in (("Bo", 12), ("Cy", 4), ("Dee", 27)):
        world.befriend(ada, people[name])
        people[name].progress["current_level"] = level
    people["Bo"].status = "online"
    people["Dee"].status = "online"
    people["Bo"].progress["current_title_level"] = 6
    people["Fay"].progress["current_title_level"] = 12
    world.request_friendship(people["Eve"], ada)
    world.request_friendship(ada, people["Gus"])
    world.tables["t1"] = Table("t1", people["Bo"].user_id, seats={people["Bo"].user_id: 0})
    world.tables["t2"] = Table("t2", people["Fay"].user_id, seats={people["Fay"].user_id: 0}, playing=True)
    world.tables["t3"] = Table("t3", people["Gus"].user_id, seats={people["Gus"].user_id: 0, 90: 1})
    return ada


def open_friends_panel(service, table, language):
    """What the application's opener does."""
    panel = friendpanel.FriendsPanel(service=service, language=language, my_nickname="Ada",
                                     btn_bg_color=BUTTON, btn_text_color=BUTTON_TEXT)
    panel.pos_hint = {"center_x": 0.5, "center_y": 0.5}
    panel.size_hint = (1.0, 0.9)
    panel.bg_color = [0.06, 0.07, 0.09, 1]
    panel.font_name = FONT
    panel.font_sp = FONT_SIZE
    panel.top_bar_ratio, panel.info_bar_ratio, panel.list_ratio = 0.06, 0.06, 0.85
    panel.apply_theme()
    table.add_widget(panel)
    settle(0.4)
    return panel


def save(out_dir, name, widget=None):
    path = os.path.join(out_dir, name)
    if widget is None:
        os.replace(Window.screenshot(path), path)  # the window numbers its screenshots
    else:
        widget.export_to_png(path)
    print(path)


def close_popups():
    from kivy.uix.popup import Popup
    for child in list(Window.children):
        if isinstance(child, Popup):
            child.dismiss(animation=False)
    settle(0.2)


def render_friends(out_dir, service):
    root, table = table_widget()
    panel = open_friends_panel(service, table, "ENG")
    rows = list(reversed(panel.grid.children))
    rows[1].ckb_together.active = True
    settle(0.2)
    save(out_dir, "friends_list.png", root)
    panel.select_table()
    settle(0.3)
    save(out_dir, "friends_tables.png", root)
    panel.email_input.text = "newcomer@example.com"
    panel._on_send()
    settle(0.5)
    save(out_dir, "friends_invite.png")
    close_popups()
    panel.refer_friends("ENG", "Ada")
    settle(0.5)
    save(out_dir, "friends_refer.png")
    close_popups()
    Window.remove_widget(root)

    root, table = table_widget()
    open_friends_panel(service, table, "CHN")
    save(out_dir, "friends_list_chn.png", root)
    Window.remove_widget(root)


def leaderboard_data(count=14):
    names = ["Lin", "Mara", "Jun", "Oskar", "Priya", "Quentin", "Rosa", "Sven", "Tao", "Uma", "Vik", "Wen",
             "Xavier", "Yara"]
    def category(shift):
        return [{"rank": i + 1, "player": names[(i + shift) % len(names)], "level": 30 - i,
                 "score": str(9800 - 370 * i - 15 * shift), "status": "online" if i % 3 == 0 else "Offline",
                 "user_id": 100 + (i + shift) % len(names)} for i in range(count)]
    return {"all": category(0), "monthly": category(3), "weekly": category(7)}


def render_leaderboard(out_dir):
    root, table = table_widget()
    panel = rankboard.LeaderBoardPanel(lst_players=leaderboard_data(), num_to_show=20, language="ENG",
                                       my_user_id=104, btn_bg_color=BUTTON, btn_text_color=BUTTON_TEXT)
    panel.pos_hint = {"center_x": 0.5, "center_y": 0.5}
    panel.size_hint = (0.6, 0.85)
    panel.font_name = FONT
    panel.font_sp = FONT_SIZE
    table.add_widget(panel)
    settle(0.4)
    for index, name in enumerate(("all", "monthly", "weekly")):
        panel.custom_tabs.select_tab(index)
        settle(0.4)
        save(out_dir, f"leaderboard_{name}.png", root)
    Window.remove_widget(root)


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "render")
    os.makedirs(out_dir, exist_ok=True)
    resource_add_path(os.path.dirname(FONT))
    # As the application's start-up does: the default font gets Chinese glyphs.
    LabelBase.register(DEFAULT_FONT, FONT, fn_bold=BOLD_FONT)
    EventLoop.ensure_window()
    Window.clearcolor = ws.AppBackground.clear_color("Dark")
    server = GameServer()
    try:
        ada = friends_world(server)
        client = NetClient(base_url=server.api_url,
                           token_manager=FakeTokenStore(server.api_url, *server.sign_in(ada)))
        render_friends(out_dir, FriendLink(client))
        render_leaderboard(out_dir)
    finally:
        server.close()
        stop_display()


if __name__ == "__main__":
    main()
