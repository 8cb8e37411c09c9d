"""Opening the friends panel: the sign-in notice, a new service and panel per opening, one
panel at a time, the panel's settings over the table, and a failing construction."""
import pytest

from quorvan.dashboard.helpers import button, press, watch_closing
from quorvan.popup_desk import texts_of
from support.kivy_env import finish_fill, step_until


class Closable:
    def __init__(self):
        self.dismissed = 0

    def dismiss(self):
        self.dismissed += 1


def panels_on(table):
    from QuorvCode.friendpanel import FriendsPanel
    return [child for child in table.children if isinstance(child, FriendsPanel)]


@pytest.fixture
def services_built(monkeypatch):
    from QuorvCode.services import friendlink
    built = []
    real = friendlink.FriendLink

    def build(*args, **kwargs):
        service = real(*args, **kwargs)
        built.append((args, kwargs, service))
        return service
    monkeypatch.setattr(friendlink, "FriendLink", build)
    return built


@pytest.mark.parametrize("language, title, message", [
    ("ENG", "Friend feature", "Please sign in to use this feature. "),
    ("CHN", "好友功能", "请注册登录以享用此功能。"),
    ("eng", "好友功能", "请注册登录以享用此功能。"),
])
def test_signed_out_gets_the_notice_and_nothing_is_built(quorvan, player, desk, services_built, language, title,
                                                        message):
    quorvan.IS_LOGGED_IN = False
    quorvan.language = language
    handed = Closable()
    quorvan.initialize_friend_panel(None, popup=handed)
    assert desk.popups() == []
    desk.after(0.1)
    [notice] = desk.popups()
    assert (notice.title, texts_of(notice.content)[0]) == (title, message)
    assert services_built == [] and handed.dismissed == 0 and panels_on(desk.table) == []


def test_from_the_dashboard_the_dashboard_closes_and_the_panel_follows(quorvan, player, desk, site_server,
                                                                       services_built):
    bo = site_server.add_account(email="bo@example.com", nickname="Bo")
    site_server.world.befriend(player.account, bo)
    try:
        popup = player.open_dashboard()
        [tabs] = [w for w in popup.walk() if isinstance(w, quorvan.CustomTabbedPanel)]
        tabs.select_tab(1)
        closed = watch_closing(popup)
        press(button(popup, "Friends Panel"))
        [(args, kwargs, service)] = services_built
        assert (args, kwargs) == ((quorvan.api_client,), {})
        assert closed and panels_on(desk.table) == []
        desk.after(0.1)
        [panel] = panels_on(desk.table)
        assert desk.table.children[0] is panel and panel.service is service
        assert (panel.language, panel.my_nickname) == (quorvan.language, quorvan.params["nickname"])
        assert (panel.pos_hint, list(panel.size_hint)) == ({"center_x": 0.5, "center_y": 0.5}, [1.0, 0.9])
        assert list(panel.bg_color) == [0.06, 0.07, 0.09, 1]
        assert (panel.font_name, panel.font_sp) == (quorvan.font_regular, quorvan.GameScreen.font_size)
        assert [panel.top_bar_ratio, panel.info_bar_ratio, panel.list_ratio, panel.bottom_bar_ratio] == [
            0.06, 0.06, 0.85, 0.1]
        desk.after(0.1)  # the panel's first list load
        finish_fill(desk.clock, panel)
        [row] = [r for r in panel.grid.children if getattr(r, "kind", None) == "friend"]
        assert row.nickname == "Bo" and row.font_name == quorvan.font_regular
    finally:
        with site_server.world.lock:
            site_server.world.accounts.pop(bo.user_id)


def test_the_friend_button_closes_nothing_and_a_second_opening_keeps_the_one_panel(quorvan, player, desk,
                                                                                  services_built):
    for _ in range(2):
        quorvan.initialize_friend_panel(None)
    desk.after(0.1)
    [panel] = panels_on(desk.table)
    panel.together(True, 5, "Bo")
    handed = Closable()
    quorvan.initialize_friend_panel(None, popup=handed)  # the dashboard's button, over the open panel
    desk.after(0.1)
    assert panels_on(desk.table) == [panel] and dict(panel.together_list) == {5: "Bo"}
    assert handed.dismissed == 1
    panel.close_panel()
    quorvan.initialize_friend_panel(None)
    desk.after(0.1)
    [again] = panels_on(desk.table)
    assert again is not panel and again.service is not panel.service


def test_a_panel_that_cannot_be_built_leaves_a_line_and_no_panel(quorvan, player, desk, monkeypatch):
    from QuorvCode import friendpanel

    def refuse(**kwargs):
        raise RuntimeError("no panel today")
    children = list(desk.table.children)
    monkeypatch.setattr(friendpanel, "FriendsPanel", refuse)
    quorvan.initialize_friend_panel(None)
    desk.after(0.1)
    assert desk.table.children == children and desk.message == "Something went wrong. Please try again."


def test_the_panels_and_the_friends_service_load_only_when_first_used(run_startup):
    run = run_startup(
        "import sys\n"
        "names = ('QuorvCode.friendpanel', 'QuorvCode.services.friendlink', 'QuorvCode.rankboard')\n"
        "report(at_import=[n for n in names if n in sys.modules])\n"
        "quorvan.IS_LOGGED_IN = False\n"
        "quorvan.initialize_friend_panel(None)\n"
        "report(signed_out_press=[n for n in names if n in sys.modules])\n"
        "quorvan.IS_LOGGED_IN = True\n"
        "quorvan.initialize_friend_panel(None)\n"
        "report(signed_in_press=[n for n in names if n in sys.modules])\n")
    assert run.returncode == 0, run.stderr
    assert (run["at_import"], run["signed_out_press"]) == ([], [])
    assert run["signed_in_press"] == ["QuorvCode.services.friendlink"]


@pytest.fixture
def panels_built(monkeypatch):
    from QuorvCode import friendpanel
    made = []

    class Recorded(friendpanel.FriendsPanel):
        def __init__(self, **kwargs):
            super().__init__(**kwargs)
            made.append(self)
    monkeypatch.setattr(friendpanel, "FriendsPanel", Recorded)
    return made


def built_panel(quorvan, desk, panels_built):
    """The panel of an opening, stepped to the frame that builds it."""
    quorvan.initialize_friend_panel(None)
    step_until(desk.clock, lambda: panels_built)
    [panel] = panels_built
    return panel


def test_the_panel_is_laid_out_in_the_frame_of_its_build_and_shown_two_frames_later(quorvan, player, desk,
                                                                                    panels_built):
    panel = built_panel(quorvan, desk, panels_built)
    table = desk.table
    laid_out = (tuple(panel.size), tuple(panel.center))
    assert laid_out == ((table.width, table.height * 0.9), tuple(table.center))
    for _ in range(2):
        assert panels_on(table) == []
        quorvan.initialize_friend_panel(None)  # a press meanwhile builds no second panel
        desk.clock.step()
    assert panels_on(table) == [panel]
    desk.after(0.3)
    assert panels_built == [panel] and panels_on(table) == [panel]
    assert (tuple(panel.size), tuple(panel.center)) == laid_out

