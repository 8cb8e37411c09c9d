"""The dashboard's Leaderboard and Around Me buttons: the request, made on a worker while the
table says it loads, the panel over the table, and the lines for a failed or empty answer; the
dashboard closes in every case."""
import pytest

from quorvan.dashboard.helpers import button, press, watch_closing
from support.held_answers import frames


def friends_tab(quorvan, popup):
    [tabs] = [w for w in popup.walk() if isinstance(w, quorvan.CustomTabbedPanel)]
    tabs.select_tab(1)
    return popup


def panels_on(table):
    from QuorvCode.rankboard import LeaderBoardPanel
    return [child for child in table.children if isinstance(child, LeaderBoardPanel)]


@pytest.mark.parametrize("label, path", [("Leaderboard", "/leaderboard/"), ("Around Me", "/leaderboard/aroundme/")])
def test_the_panel_shows_the_asked_list(quorvan, player, desk, requests_to, label, path):
    quorvan.game_params["ui"]["num_leaderboard_entries"] = 7
    player.account.score = 10 ** 9  # among the first 7 however many accounts the session's other tests left
    popup = friends_tab(quorvan, player.open_dashboard())
    closed = watch_closing(popup)
    closed_before_adding = []
    add_widget = desk.table.add_widget
    desk.table.add_widget = lambda widget, *args, **kwargs: (closed_before_adding.append(bool(closed)),
                                                             add_widget(widget, *args, **kwargs))
    press(button(popup, label))
    desk.settle()
    [request] = requests_to(path)
    assert request.query == {"num_to_show": ["7"]}
    [panel] = panels_on(desk.table)
    assert closed_before_adding == [True]
    assert (panel.num_to_show, panel.my_user_id, panel.language) == (7, player.account.user_id, "ENG")
    assert player.account.user_id in [entry["user_id"] for entry in panel.lst_players["all"]]
    assert (panel.pos_hint, tuple(panel.size_hint)) == ({"center_x": 0.5, "center_y": 0.5}, (0.6, 0.85))
    assert (panel.font_name, panel.font_sp) == (quorvan.font_regular, quorvan.GameScreen.font_size)
    assert (panel.btn_bg_color, panel.btn_text_color) == (quorvan.button_color, quorvan.bn_text_color)


@pytest.mark.parametrize("reply, language, line", [
    ({"status": 200, "json": {"error": "busy", "results_by_category": {"all": [{"rank": 1}]}}}, "ENG",
     "Failed to load data."),
    ({"status": 500, "json": {"detail": "down"}}, "ENG", "Failed to load data."),
    ({"status": 500, "json": {"detail": "down"}}, "CHN", "无法加载数据。"),
    ({"status": 200, "json": {"results_by_category": {}}}, "ENG", "Data is empty."),
    ({"status": 200, "json": {}}, "ENG", "Data is empty."),
    ({"status": 200, "json": {}}, "CHN", "数据为空。"),
])
def test_a_failed_or_empty_answer_closes_the_dashboard_with_a_line(quorvan, player, desk, site_server, reply,
                                                                   language, line):
    quorvan.language = language
    popup = friends_tab(quorvan, player.open_dashboard())
    closed = watch_closing(popup)
    site_server.script("GET", "/leaderboard/", **reply)
    press(button(popup, "排行榜" if language == "CHN" else "Leaderboard"))
    desk.settle()
    assert (desk.message, bool(closed), panels_on(desk.table)) == (line, True, [])


@pytest.mark.parametrize("language, label, loading", [("ENG", "Leaderboard", "Loading leaderboard..."),
                                                      ("CHN", "排行榜", "正在加载排行榜...")])
def test_a_slow_answer_waits_on_a_worker_while_the_table_says_it_loads(quorvan, player, desk, held, language, label,
                                                                     loading):
    quorvan.language = language
    popup = friends_tab(quorvan, player.open_dashboard())
    closed = watch_closing(popup)
    gate = held["api"]("/leaderboard/")
    frames(desk.clock, 0.5, lambda: press(button(popup, label)))
    assert held["api"].let_go_by_backstop == []  # no frame waited for the held answer
    assert (desk.message, bool(closed), panels_on(desk.table)) == (loading, True, [])
    gate.set()
    desk.settle()
    [panel] = panels_on(desk.table)
    assert desk.message == "" and panel.language == language


def test_a_request_that_raises_leaves_the_failure_line(quorvan, player, desk, monkeypatch):
    popup = friends_tab(quorvan, player.open_dashboard())

    def broken(**kwargs):
        raise RuntimeError("client broke")
    monkeypatch.setattr(quorvan.api_client, "get_leaderboard", broken)
    press(button(popup, "Leaderboard"))
    desk.settle()
    assert (desk.message, panels_on(desk.table)) == ("Something went wrong. Please try again.", [])
