"""Opening the dashboard: the loading line, the checks before the popup, the popup's texts,
statistics and sizes, its buttons' debounce, and what a failure leaves behind."""
import pytest
from kivy.uix.label import Label

from quorvan.dashboard.helpers import button, dashboard_of, press
from quorvan.popup_desk import assert_shown_once_built, built_popups, texts_of  # noqa: F401


def no_network(quorvan, server, account):
    server.http.script("GET", "/health/", status=503)


def signed_out(quorvan, server, account):
    quorvan.IS_LOGGED_IN = False


def no_token(quorvan, server, account):
    quorvan.token_manager.access_token = ""


def profile_refused(quorvan, server, account):
    server.script("GET", "/dataprofile/", status=500, json={"detail": "down"})


def empty_profile(quorvan, server, account):
    server.script("GET", "/dataprofile/", json={"user": {}})


def no_password(quorvan, server, account):
    account.password = ""


def as_it_is(quorvan, server, account):
    pass


@pytest.mark.parametrize("arrange, line, warning, greeting, password_button, method, login_popups", [
    (no_network, "Loading dashboard...", ("No Network Connection", "Unable to read user data."), None, None, "before", []),
    (signed_out, "Please log in first to access the dashboard.", None, None, None, "before", [None]),
    (no_token, "Loading dashboard...", None, None, None, "before", []),
    (profile_refused, "Loading dashboard...", None, None, None, "before", []),
    (empty_profile, "", None, "Hello, Player !", "Change Password", "pass", []),
    (no_password, "", None, "Hello, Ada!", "Set Password", "oauth", []),
    (as_it_is, "", None, "Hello, Ada!", "Change Password", "pass", []),
])
def test_the_checks_before_the_popup(quorvan, player, desk, site_server, arrange, line, warning, greeting,
                                     password_button, method, login_popups):
    quorvan.LOGGED_IN_METHOD = "before"
    arrange(quorvan, site_server, player.account)
    popup = player.open_dashboard()
    desk.after(0.1)  # the no-network warning comes 0.1 s after the failed check
    assert desk.message == line
    assert player.login_popups == login_popups
    assert quorvan.LOGGED_IN_METHOD == method
    warnings = [(p.title, texts_of(p.content)[0]) for p in desk.popups() if p is not popup]
    assert warnings == ([warning] if warning else [])
    if greeting is None:
        assert popup is None and player.profile_syncs == []
        return
    texts = texts_of(popup)
    assert greeting in texts and password_button in texts
    assert len(player.profile_syncs) == 1 and player.profile_syncs[0][1] is quorvan.api_client


def test_the_profile_is_synced_before_the_avatar_is_read(quorvan, player, desk):
    def sync(profile, client):
        quorvan.params["avatar_files"][0] = "avatar_22.zip"
    quorvan.update_local_params = sync
    popup = player.open_dashboard()
    [avatar] = [w for w in popup.walk() if isinstance(w, quorvan.RobustImage)]
    assert (avatar.source, avatar.fallback_source) == ("avatar_22.zip", quorvan.avatar_files_default[0])
    assert avatar.nocache and avatar.fit_mode == "contain" and avatar.anim_delay == 2


RECORDS = {"current_level": 12, "current_exp": 340, "current_title_level": 2, "total_winning_rounds": 41,
           "total_losing_rounds": 29, "best_winning_score": 185, "worst_losing_score": -120}


def stats_labels(quorvan, popup):
    [tabs] = [w for w in popup.walk() if isinstance(w, quorvan.CustomTabbedPanel)]
    return [w.text for w in tabs.walk(restrict=True) if isinstance(w, quorvan.RoundedLabel)]


@pytest.mark.parametrize("language, mobile, labels", [
    ("ENG", False, ["Current Level: 12, EXP: 340\nCurrent Title: {title}\nTotal Won Rounds: 41\n"
                    "Total Lost Rounds: 29\nBest Winning Score: 185\nWorst Losing Score: -120"]),
    ("ENG", True, ["Current Level: 12 \nCurrent EXP: 340\nCurrent Title: {title}\nTotal Won Rounds: 41",
                   "Best Winning Score: 185\nTotal Lost Rounds: 29\nWorst Losing Score: -120"]),
    ("CHN", False, ["当前等级: 12, 经验值: 340\n当前称号: {title}\n总胜局数: 41\n总负局数: 29\n最佳胜分: 185\n最差负分: -120"]),
    ("CHN", True, ["当前等级: 12 \n当前经验值: 340\n当前称号: {title}\n总胜局数: 41",
                   "最佳胜分: 185\n总负局数: 29\n最差负分: -120"]),
])
def test_statistics_by_language_and_device(quorvan, player, desk, language, mobile, labels):
    quorvan.player_records.update(RECORDS)
    quorvan.IS_MOBILE = mobile
    quorvan.language = language
    popup = player.open_dashboard()
    title = quorvan.player_level_titles[2]
    assert stats_labels(quorvan, popup) == [label.format(title=title) for label in labels]


@pytest.mark.parametrize("stored, shown", [(-3, 0), (0, 0), (99, -1), (12.0, -1)])
def test_a_title_level_outside_the_titles_is_clamped(quorvan, player, desk, stored, shown):
    quorvan.player_records["current_title_level"] = stored
    popup = player.open_dashboard()
    assert f"Current Title: {quorvan.player_level_titles[shown]}\n" in stats_labels(quorvan, popup)[0]


def test_chinese_texts_follow_the_opening_not_the_later_language(quorvan, player, desk):
    quorvan.initialize_dashboard(None)
    assert desk.message == "Loading dashboard..."
    quorvan.language = "CHN"
    desk.after(0.1)
    popup = dashboard_of(desk)
    assert popup.title == "会员中心"
    assert {"你好, Ada!", "上传头像", "当前语言: 简体中文", "游戏数据", "好友管理", "删除账号", "反馈意见", "修改密码",
            "关闭"} <= set(texts_of(popup))


@pytest.mark.parametrize("device, size", [("phone", (0.6, 1.0)), ("tablet", (0.6, 0.9)), ("desktop", (0.6, 0.9))])
def test_popup_size_by_device(quorvan, player, desk, device, size):
    quorvan.DEVICE_TYPE = device
    assert tuple(player.open_dashboard().size_hint) == size


def test_the_dashboard_is_laid_out_in_the_frame_of_the_answer_and_shown_once_built(quorvan, player, desk,
                                                                                     built_popups):
    quorvan.initialize_dashboard(None)
    original_open = quorvan.Popup.open
    lines_at_opening = []

    def open_and_note(popup, *args, **kwargs):
        lines_at_opening.append(desk.message)
        return original_open(popup, *args, **kwargs)
    quorvan.Popup.open = open_and_note
    assert assert_shown_once_built(desk, built_popups) is dashboard_of(desk)
    assert lines_at_opening == ["Loading dashboard..."]  # the line stays until the popup shows
    assert desk.message == ""


@pytest.mark.parametrize("ios, text", [(True, "Delete Account"), (False, "Delete")])
def test_the_delete_button_text(quorvan, player, desk, ios, text):
    quorvan.IS_IOS = ios
    assert text in texts_of(player.open_dashboard())


def test_a_nickname_is_shown_as_plain_text(quorvan, player, desk):
    player.account.nickname = "[b]Ada[/b]"
    popup = player.open_dashboard()
    [greeting] = [w for w in popup.walk() if isinstance(w, Label) and w.text.startswith("Hello")]
    assert greeting.text == "Hello, [b]Ada[/b]!" and not greeting.markup


def test_close_closes_at_every_press_and_the_forms_ignore_a_second_press(quorvan, player, desk):
    for _ in range(2):
        popup = player.open_dashboard()
        press(button(popup, "Close"))
        desk.settle()
        assert dashboard_of(desk) is None
    popup = player.open_dashboard()
    feedback = button(popup, "Feedback")
    press(feedback)
    press(feedback)
    desk.settle()
    assert [p.title for p in desk.popups()] == ["Send Feedback"]


def test_a_failure_while_building_replaces_the_loading_line(quorvan, player, desk):
    del quorvan.player_records["best_winning_score"]
    assert player.open_dashboard() is None
    assert desk.message == "Something went wrong. Please try again."


FRIENDS_TAB_TEXTS = {"ENG": ["Leaderboard", "Around Me", "Friends Panel"], "CHN": ["排行榜", "排名相近", "好友面板"]}


@pytest.mark.parametrize("opened_in, later", [("ENG", "CHN"), ("CHN", "ENG")])
def test_the_friends_tab_is_made_when_first_shown_in_the_opening_language(quorvan, player, desk, opened_in, later):
    quorvan.language = opened_in
    popup = player.open_dashboard()
    [tabs] = [w for w in popup.walk() if isinstance(w, quorvan.CustomTabbedPanel)]
    assert not any(text in texts_of(popup) for text in FRIENDS_TAB_TEXTS[opened_in])  # the stats tab shows
    quorvan.language = later
    tabs.tab_buttons[1].dispatch("on_release")
    [content] = tabs.content_area.children
    shown = list(dict.fromkeys(texts_of(content)))  # a button's text is its label's too
    assert shown[1:] == FRIENDS_TAB_TEXTS[opened_in]
    tabs.tab_buttons[0].dispatch("on_release")
    tabs.tab_buttons[1].dispatch("on_release")
    assert tabs.content_area.children == [content]  # made once, kept
    press(button(popup, FRIENDS_TAB_TEXTS[opened_in][2]))
    desk.settle()
    assert dashboard_of(desk) is None  # its Friends Panel button closes this opening's popup


def test_the_friends_tab_first_shown_after_a_resize_has_the_sizes_of_the_rest_of_its_popup(quorvan, player, desk):
    popup = player.open_dashboard()
    [tabs] = [w for w in popup.walk() if isinstance(w, quorvan.CustomTabbedPanel)]
    [stats] = [w for w in tabs.tab_contents[0].walk() if isinstance(w, quorvan.RoundedLabel)]
    opened_at = quorvan.GameScreen.font_size
    width, height = quorvan.Window.size
    quorvan.Window.size = (width // 2, height // 2)  # the player drags the window smaller
    try:
        assert quorvan.GameScreen.font_size != opened_at
        tabs.tab_buttons[1].dispatch("on_release")
        [content] = tabs.content_area.children
        sizes = {w.text: w.font_size for w in content.walk()
                 if isinstance(w, (quorvan.RoundedLabel, quorvan.RoundedButtonImg))}
        assert sizes and set(sizes.values()) == {stats.font_size}, sizes
    finally:
        quorvan.Window.size = (width, height)
