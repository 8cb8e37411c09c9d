"""FriendRow: what each kind shows, the name and level, styles, and what a press hands on."""
import pytest

from friendpanel.conftest import COLOURS
from support.kivy_env import tap
from widgetset.helpers import approx_colour

SLOTS = ("btn_accept", "btn_decline", "btn_cancel", "btn_unfriend", "box_together")


def bound(fp, controller, language="ENG", **data):
    row = fp.FriendRow(language=language, **COLOURS)
    row.bind_data(controller=controller, **{"kind": "friend", **data})
    return row


@pytest.mark.parametrize("kind, visible", [
    ("friend", {"btn_unfriend", "box_together"}),
    ("inbox", {"btn_accept", "btn_decline"}),
    ("outbox", {"btn_cancel"}),
    ("blocked", set()),
])
def test_each_kind_shows_its_widgets_in_fixed_slots(fp, controller, on_window, clock, kind, visible):
    row = on_window(bound(fp, controller, kind=kind))
    row.size_hint_x, row.width = None, 1000
    clock.step(frames=2)
    assert [w for w in SLOTS if getattr(row, w).opacity == 1] == [w for w in SLOTS if w in visible]
    assert all(getattr(row, w).disabled != (w in visible) for w in SLOTS)
    lefts = [getattr(row, w).x for w in SLOTS]  # the five keep their places whatever is shown
    assert lefts == sorted(lefts) and len({round(getattr(row, w).width) for w in SLOTS}) == 1


def test_hidden_buttons_ignore_presses_and_shown_ones_call_the_controller(fp, controller, on_window, clock):
    row = on_window(bound(fp, controller, kind="inbox", user_id=4, request_id=9))
    row.size_hint_x, row.width = None, 1000
    clock.step(frames=2)
    for widget in ("btn_accept", "btn_decline", "btn_cancel", "btn_unfriend"):
        tap(getattr(row, widget))
    assert controller.calls == [("accept", 9), ("decline", 9)]


def test_play_together_box_reports_every_change(fp, controller):
    row = bound(fp, controller, user_id=42, nickname="ace")
    row.ckb_together.active = True
    row.ckb_together.active = False
    row.btn_unfriend.dispatch("on_release")
    row.btn_unfriend.dispatch("on_release")
    assert controller.calls == [("together", True, 42, "ace"), ("together", False, 42, "ace"),
                                ("unfriend", 42), ("unfriend", 42)]


@pytest.mark.parametrize("controller_value", [None, 0, ""])
def test_a_row_without_controller_does_nothing(fp, controller_value):
    row = fp.FriendRow(**COLOURS)
    assert (row.kind, row.user_id, row.request_id) == ("friend", 0, 0)
    row.btn_unfriend.dispatch("on_release")
    row.ckb_together.active = True
    row.bind_data(controller=controller_value, kind="inbox")
    row.btn_accept.dispatch("on_release")


@pytest.mark.parametrize("language, nickname, email, level, shown", [
    ("ENG", "Ann", "ann@x.org", 3, "Ann (Level: 3)"),
    ("ENG", "Ann", "", 3, "Ann"),
    ("ENG", "", "ann@x.org", 3, "ann@x.org (Level: 3)"),
    ("ENG", "", "", 3, "Unknown"),
    ("ENG", None, None, 3, "Unknown"),
    ("CHN", "Ann", "ann@x.org", 7, "Ann (等级: 7)"),
    ("chn", "Ann", "ann@x.org", 7, "Ann (Level: 7)"),
    ("ENG", "[b]Ann[/b]", "", 1, "[b]Ann[/b]"),
])
def test_name_and_level(fp, controller, language, nickname, email, level, shown):
    row = bound(fp, controller, language, nickname=nickname, email=email, current_level=level)
    assert row.name_label.text == shown and not row.name_label.markup


@pytest.mark.parametrize("language, labels", [
    ("CHN", ["接受", "拒绝", "取消", "解除", "一起玩"]),
    ("ENG", ["Accept", "Decline", "Cancel", "Unfriend", "Play ..."]),
    ("eng", ["Accept", "Decline", "Cancel", "Unfriend", "Play ..."]),
])
def test_button_texts_by_language(fp, language, labels):
    row = fp.FriendRow(language, COLOURS["btn_bg_color"], COLOURS["btn_text_color"])
    widgets = (row.btn_accept, row.btn_decline, row.btn_cancel, row.btn_unfriend, row.lbl_together)
    assert [w.text for w in widgets] == labels


@pytest.mark.parametrize("font_sp, name, markers, actions", [(14, 14, 16, 16.8), (15, 15, 18, 18)])
def test_font_sizes(fp, controller, font_sp, name, markers, actions):
    row = bound(fp, controller)
    row.set_styles(font_sp=font_sp)
    assert row.name_label.font_size == name
    assert (row.dot.font_size, row.table.font_size) == (markers, markers)
    widgets = (row.btn_accept, row.btn_decline, row.btn_cancel, row.btn_unfriend, row.lbl_together)
    assert [w.font_size for w in widgets] == pytest.approx([actions] * 5)


def test_markers_follow_presence_and_a_seated_friend_cannot_be_ticked(fp, controller):
    row = bound(fp, controller, online=1, in_table="yes")
    assert row.dot.color == approx_colour(row.dot_online_color)
    assert row.table.color == approx_colour(row.table_online_color) and row.ckb_together.disabled
    row.bind_data(controller=controller, kind="friend")
    assert row.dot.color == approx_colour(row.dot_offline_color)
    assert row.table.color == approx_colour(row.table_offline_color) and not row.ckb_together.disabled
    request = bound(fp, controller, kind="inbox")
    assert request.dot.color == approx_colour(request.dot_offline_color)


def test_styles_apply_only_through_set_styles_or_bind_data(fp, controller):
    row = bound(fp, controller)
    row.text_color = [1, 0, 0, 1]
    assert row.name_label.color != approx_colour([1, 0, 0, 1])
    row.set_styles()
    assert row.name_label.color == approx_colour([1, 0, 0, 1])
    row.set_styles(row_bg_color=[0, 0, 1, 1])
    assert row._bg_color_instr.rgba == approx_colour([0, 0, 1, 1])
    assert row.font_sp == 14 and row.name_label.color == approx_colour([1, 0, 0, 1])
    with pytest.raises(TypeError):
        row.set_styles(14)


def test_missing_or_null_ids_read_as_zero(fp, controller):
    row = bound(fp, controller, kind="inbox", user_id=None, request_id=None)
    assert (row.user_id, row.request_id) == (0, 0)
    row.btn_accept.dispatch("on_release")
    assert controller.calls == [("accept", 0)]


def test_bind_data_refuses_what_it_cannot_store(fp, controller):
    row = fp.FriendRow(**COLOURS)
    with pytest.raises(TypeError):
        row.bind_data(kind="friend")
    with pytest.raises(TypeError):
        row.bind_data(controller=controller)
    with pytest.raises(TypeError):
        row.bind_data(controller, "friend")
    assert (row.controller, row.name_label.text) == (None, "")


def test_layout_is_fixed_by_the_row(fp):
    from kivy.metrics import dp
    row = fp.FriendRow(height=99, orientation="vertical", font_name="NotoSansSC-Bold.ttf", **COLOURS)
    assert (row.height, row.size_hint_y, row.orientation) == (dp(32), None, "horizontal")
    assert row.name_label.font_name == "NotoSansSC-Bold.ttf"
    assert [c.size_hint_x for c in reversed(row.children)] == [0.05, 0.05, 0.3, 0.6]
    with pytest.raises(TypeError):
        fp.FriendRow(**{**COLOURS, "btn_bg_color": None})
