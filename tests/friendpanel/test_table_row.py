"""TableRow: host, title and status texts, the fallbacks of bind_data, and its two buttons."""
import pytest

from friendpanel.conftest import COLOURS


def bound(fp, controller, language="ENG", **data):
    row = fp.TableRow(language=language, **COLOURS)
    row.bind_data(controller=controller, **data)
    return row


@pytest.mark.parametrize("status, english, chinese", [
    ("started", "Table status: Started", "牌桌状态：已开局"),
    ("waiting", "Table status: Waiting", "牌桌状态：等待中"),
    ("Started", "Table status: Waiting", "牌桌状态：等待中"),
    ("", "Table status: Waiting", "牌桌状态：等待中"),
    (None, "Table status: Waiting", "牌桌状态：等待中"),
])
def test_status(fp, controller, status, english, chinese):
    assert bound(fp, controller, table_status=status).status_label.text == english
    assert bound(fp, controller, "CHN", table_status=status).status_label.text == chinese


@pytest.mark.parametrize("level, stored, english, chinese", [
    (1, 1, "Novice", "新手上路"),
    (0, 1, "Novice", "新手上路"),
    (None, 1, "Novice", "新手上路"),
    (7, 7, "Master I", "炉火纯青 I"),
    (13, 13, "Grand Master", "登峰造极"),
    (14, 13, "Grand Master", "登峰造极"),
    (2.5, 2, "Beginner", "初出茅庐"),
    (-3, 1, "Novice", "新手上路"),
    ("9", 1, "Novice", "新手上路"),
])
def test_host_title(fp, controller, level, stored, english, chinese):
    row = bound(fp, controller, host_title_level=level)
    assert (row.host_title_level, row.title_label.text) == (stored, f"Host title: {english} ")
    assert bound(fp, controller, "CHN", host_title_level=level).title_label.text == f"管理员称号：{chinese} "


def test_title_tables_have_thirteen_levels(fp):
    assert len(fp.TableRow.player_level_titles_en) == len(fp.TableRow.player_level_titles_ch) == 13
    assert fp.TableRow.player_level_titles_ch[8] == "炉火纯青 III"


@pytest.mark.parametrize("nickname, shown", [
    ("Bo", "Table host: Bo "), ("", "Table host: Player  "), (None, "Table host: Player  "),
    ("[i]Bo[/i]", "Table host: [i]Bo[/i] "),
])
def test_host_name(fp, controller, nickname, shown):
    row = bound(fp, controller, host_nickname=nickname)
    assert row.name_label.text == shown and not row.name_label.markup
    assert bound(fp, controller, "CHN", host_nickname="Bo").name_label.text == "牌桌管理员：Bo "


def test_buttons_hand_the_table_and_host_to_the_controller(fp, controller):
    row = bound(fp, controller, table_id="t7", host_id=0, host_email=" bo@x.org ")
    row.btn_join_table.dispatch("on_release")
    row.btn_add_friend.dispatch("on_release")
    row.bind_data(controller=controller, table_id="t8", host_id=5, host_email="cy@x.org")
    row.btn_join_table.dispatch("on_release")
    row.btn_add_friend.dispatch("on_release")
    assert controller.calls == [("join_table", "t7"), ("_on_send", 1, " bo@x.org "),
                                ("join_table", "t8"), ("_on_send", 5, "cy@x.org")]


def test_an_unbound_row_shows_nothing_and_does_nothing(fp):
    row = fp.TableRow(**COLOURS)
    assert [row.name_label.text, row.title_label.text, row.status_label.text] == ["", "", ""]
    assert (row.host_id, row.host_title_level) == (1, 1)
    row.btn_join_table.dispatch("on_release")
    row.btn_add_friend.dispatch("on_release")


@pytest.mark.parametrize("language, texts", [
    ("CHN", ("加入牌桌", "添加好友")), ("ENG", ("Join Table", "Add Friend")), ("chn", ("Join Table", "Add Friend")),
])
def test_button_texts(fp, language, texts):
    row = fp.TableRow(language, COLOURS["btn_bg_color"], COLOURS["btn_text_color"])
    assert (row.btn_join_table.text, row.btn_add_friend.text) == texts


def test_styles(fp, controller):
    row = bound(fp, controller)
    labels = (row.name_label, row.title_label, row.status_label)
    assert [l.font_size for l in labels] == [14] * 3
    assert [row.btn_join_table.font_size, row.btn_add_friend.font_size] == pytest.approx([16.8] * 2)
    row.row_bg_color = [1, 0, 0, 1]
    assert list(row._bg_color_instr.rgba) != [1, 0, 0, 1]
    row.set_styles()
    assert list(row._bg_color_instr.rgba) == [1, 0, 0, 1]
    with pytest.raises(TypeError):
        row.bind_data(controller, "t1")
