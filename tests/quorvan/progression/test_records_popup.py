"""The records popup: the values before and after a round, its texts, its closing, and the
table widget's value widgets it borrows."""
import os

import pytest

from kivy.clock import Clock

from quorvan.popup_desk import assert_shown_once_built, built_popups, buttons_of, tap, texts_of  # noqa: F401
from support.kivy_env import collected

VALUE_LABELS = ("level_value_label", "win_value_label", "lose_value_label", "best_value_label", "worst_value_label")
BORROWED = ("level_star", "level_value_label", "exp_progress_bar", "title_belt", "title_value_label") + VALUE_LABELS[1:]


@pytest.fixture
def records(quorvan, desk, tmp_path):
    quorvan.IS_LOGGED_IN = False
    quorvan.PLAYER_RECORD_PATH = str(tmp_path / ".player_records.dat")
    quorvan.player_records = dict(quorvan.player_records_default, total_winning_rounds=3, total_losing_rounds=2,
                                  best_winning_score=150, worst_losing_score=70)
    return quorvan.player_records


def opened(quorvan, desk, won=True, language=None):
    quorvan.open_records_popup(won, quorvan.language if language is None else language)
    desk.settle()
    [popup] = desk.popups()
    return popup


def shown(table):
    return {name: getattr(table, name).text for name in VALUE_LABELS + ("title_value_label",)}


@pytest.mark.parametrize("won, language, title, line, captions, close", [
    (True, "ENG", "Congratulations!", "You won this round!",
     ["Level: ", "Title: ", "Total Won Rounds: ", "Total Lost Rounds: ", "Best Winning Score: ",
      "Worst Losing Score: "], "Close"),
    (False, "CHN", "很遗憾!", "你输掉了本局。",
     ["等级: ", "称号: ", "总赢牌轮数: ", "总输牌轮数: ", "最佳赢牌分数: ", "最差输牌分数: "], "关闭"),
    (False, "chn", "Oh no!", "You lost this round.",
     ["Level: ", "Title: ", "Total Won Rounds: ", "Total Lost Rounds: ", "Best Winning Score: ",
      "Worst Losing Score: "], "Close"),
])
def test_texts_by_result_and_language_argument(quorvan, desk, records, won, language, title, line, captions, close):
    popup = opened(quorvan, desk, won, language)
    texts = texts_of(popup.content)
    assert popup.title == title
    assert texts[0] == line
    assert [t for t in texts if t in captions] == captions
    assert [b.text for b in buttons_of(popup)] == [close]


def test_opening_shows_the_record_from_before_the_round(quorvan, desk, records):
    popup = opened(quorvan, desk)
    table = desk.table
    assert shown(table) == {"level_value_label": "1", "win_value_label": "3", "lose_value_label": "2",
                            "best_value_label": "150", "worst_value_label": "70", "title_value_label": "Novice"}
    # the curve's maximum, although the stored record still holds 150
    assert (table.exp_progress_bar.max, table.exp_progress_bar.value) == (400, 0)
    for name in BORROWED:
        assert getattr(table, name).parent in (popup.level_bar, popup.title_bar, popup.records_box), name


@pytest.mark.parametrize("device, size", [("phone", (0.4, 0.8)), ("tablet", (0.45, 0.8)), ("desktop", (0.45, 0.8))])
def test_size_by_device(quorvan, desk, records, device, size):
    quorvan.DEVICE_TYPE = device
    assert tuple(opened(quorvan, desk).size_hint) == size


def test_refresh_after_a_round_without_a_new_level(quorvan, desk, records):
    opened(quorvan, desk)
    desk.table.title_belt.source = ""
    desk.table.player_title_label[0].text = "seat title"
    flags = quorvan.update_player_records(True, total_score=200)
    quorvan.update_records_popup(*flags)
    table = desk.table
    assert flags == (False, False)
    assert (table.exp_progress_bar.max, table.exp_progress_bar.value) == (400, 320)
    assert shown(table)["win_value_label"] == "4"
    assert shown(table)["best_value_label"] == "200"
    assert table.level_value_label.text == "1"
    assert table.player_title_label[0].text == "seat title"
    assert os.path.basename(table.title_belt.source) == "title_belt_1.png"  # set again in every refresh


def test_refresh_with_a_new_level_and_title(quorvan, desk, records):
    records.update(current_level=9, current_exp=1990)
    opened(quorvan, desk)
    flags = quorvan.update_player_records(True, total_score=85)
    quorvan.update_records_popup(*flags)
    table = desk.table
    assert flags == (True, True)
    assert table.level_value_label.text == "10"
    assert table.title_value_label.text == table.player_title_label[0].text == "Beginner"
    assert table.level_up_img.pos_hint == {"center_x": 0.4, "center_y": 0.8}
    assert table.title_up_img.pos_hint == {"center_x": 0.5, "center_y": 0.6}
    assert os.path.basename(table.title_belt.source) == "title_belt_2.png"
    assert (table.exp_progress_bar.max, table.exp_progress_bar.value) == (2200, 70)


def test_refresh_shows_the_level_and_title_of_records_taken_since_the_popup_opened(quorvan, desk, records):
    opened(quorvan, desk)  # level 1, as the records were when the round ended
    # the server's profile takes the records' place before the round counts
    quorvan.player_records = {**records, "current_level": 40, "current_exp": 25, "current_title_level": 3}
    quorvan.update_records_popup(False, False)
    table = desk.table
    assert (table.exp_progress_bar.max, table.exp_progress_bar.value) == (quorvan.calculate_next_level_exp(40), 25)
    assert table.level_value_label.text == "40"
    assert table.title_value_label.text == quorvan.player_level_titles[3]


def test_refresh_works_on_the_table_after_the_popup_closed(quorvan, desk, records):
    opened(quorvan, desk)
    desk.after(5)
    assert desk.popups() == []
    records["total_losing_rounds"] = 9
    quorvan.update_records_popup(False, False)
    assert desk.table.lose_value_label.text == "9"


def test_a_title_level_beyond_the_titles_is_shown_as_the_last_one(quorvan, desk, records, caplog):
    records["current_title_level"] = 40
    opened(quorvan, desk)
    quorvan.update_records_popup(False, True)
    assert desk.table.title_value_label.text == quorvan.player_level_titles[-1]
    assert os.path.basename(desk.table.title_belt.source) == f"title_belt_{len(quorvan.player_level_titles)}.png"
    assert records["current_title_level"] == 40
    assert "Title level 40" in caplog.text


@pytest.mark.parametrize("close", ["button", "outside", "timer"])
def test_closing_frees_the_borrowed_widgets(quorvan, desk, records, close):
    opened_at = desk.clock.now
    popup = opened(quorvan, desk)
    if close == "button":
        tap(buttons_of(popup)[0])
    elif close == "outside":
        desk.touch_outside()
    else:
        desk.clock.step(opened_at + 4.5 - desk.clock.now)  # the settling above moved the clock on
        assert desk.popups() == [popup]
        desk.clock.step(1)
    desk.settle()
    assert desk.popups() == []
    assert quorvan.records_popup is popup
    assert popup.content.children == []
    for name in BORROWED:
        assert getattr(desk.table, name).parent is None, name
    desk.after(6)  # the timer of a popup already closed does nothing


def test_pictures_added_after_the_close_do_no_harm(quorvan, desk, records):
    opened(quorvan, desk)
    desk.after(5)
    quorvan.records_popup.content.add_widget(desk.table.level_up_img)
    quorvan.records_popup.content.remove_widget(desk.table.level_up_img)
    assert desk.table.level_up_img.parent is None


def test_a_second_popup_closes_the_first_and_takes_the_widgets(quorvan, desk, records):
    first = opened(quorvan, desk)
    quorvan.open_records_popup(False, "ENG")
    desk.settle()
    [second] = desk.popups()
    assert second is not first and quorvan.records_popup is second
    assert desk.table.level_star.parent is second.level_bar
    desk.after(3)  # the first popup's timer leaves the second one open
    assert desk.popups() == [second]


def test_a_replaced_popup_is_collected(quorvan, desk, records):
    def open_and_close():
        popup = opened(quorvan, desk)
        tap(buttons_of(popup)[0])
        desk.after(6)
        quorvan.records_popup = None
        return popup

    assert collected(open_and_close)


def test_the_popup_is_laid_out_in_the_frame_that_builds_it_and_shown_once_built(quorvan, desk, records,
                                                                                 built_popups):
    Clock.schedule_once(lambda dt: quorvan.open_records_popup(True, quorvan.language), 0)  # as the round posts it
    popup = assert_shown_once_built(desk, built_popups)
    assert quorvan.records_popup is popup
    assert desk.table.level_star.parent is popup.level_bar


def test_a_second_popup_while_the_first_is_on_its_way_takes_the_widgets(quorvan, desk, records, built_popups):
    Clock.schedule_once(lambda dt: quorvan.open_records_popup(True, "ENG"), 0)
    desk.clock.step()
    [first] = built_popups
    assert first not in desk.window.children
    quorvan.open_records_popup(False, "ENG")
    desk.settle()
    [second] = desk.popups()
    assert second is built_popups[-1] is quorvan.records_popup
    assert first.content.children == [] and not first._is_open  # given up before it showed
    for name in BORROWED:
        assert getattr(desk.table, name).parent in (second.level_bar, second.title_bar, second.records_box), name
