"""The help popup: texts and addresses by language, its four buttons, its cards and its timer."""
import types

import pytest

from quorvan.popup_desk import buttons_of, tap
from support.kivy_env import collected


@pytest.fixture
def calls(quorvan, monkeypatch):
    """open_urls and start_single_player_tour, recorded; the application as the tour needs it."""
    made = types.SimpleNamespace(pages=[], tours=[], app=None)
    monkeypatch.setattr(quorvan, "open_urls", lambda web_url: made.pages.append(web_url))
    monkeypatch.setattr(quorvan, "start_single_player_tour",
                        lambda **kwargs: made.tours.append(kwargs), raising=False)
    monkeypatch.setattr(quorvan, "App", types.SimpleNamespace(get_running_app=lambda: made.app))
    return made


def cards_of(popup):
    return [w for w in popup.walk(restrict=True) if type(w).__name__ == "VideoCard"]


def opened(quorvan, desk):
    popup = quorvan.open_help_popup(None)
    desk.settle()
    assert desk.popups() == [popup]
    return popup


@pytest.mark.parametrize("language, title, section, query, buttons", [
    ("ENG", "Help", "eng", "/how?lang=en", ["Onboarding Tour", "Game Rules", "More videos", "Close"]),
    ("CHN", "帮助 / Help", "chn", "/how?lang=zh-hans", ["新手引导", "游戏规则", "更多视频", "关闭"]),
    ("chn", "帮助 / Help", "chn", "/how?lang=zh-hans", ["新手引导", "游戏规则", "更多视频", "关闭"]),
    ("FR", "Help", "eng", "/how?lang=en", ["Onboarding Tour", "Game Rules", "More videos", "Close"]),
])
def test_texts_videos_and_rules_page_by_language(quorvan, desk, calls, language, title, section, query, buttons):
    quorvan.language = language
    quorvan.game_params["video"][section] = {f"demo_{n}": f"https://v.example/{section}/{n}" for n in range(1, 5)}
    quorvan.game_params["video"][section]["more"] = f"https://v.example/{section}/more"
    popup = opened(quorvan, desk)
    assert popup.title == title
    assert [b.text for b in buttons_of(popup)] == buttons
    cards = cards_of(popup)
    assert [c.url for c in cards] == [f"https://v.example/{section}/{n}" for n in range(1, 5)]
    assert all(c.parent_popup is popup for c in cards)
    tap(buttons_of(popup)[1])
    desk.settle()
    assert desk.popups() == []
    assert calls.pages == [quorvan.SITE_BASE_URL + query]


def test_cards_in_order_with_fixed_titles_and_no_thumbnails(quorvan, desk, calls):
    cards = cards_of(opened(quorvan, desk))
    assert [c.title_lbl.text for c in cards] == [
        "Demo 1: Regular Gameplay Walkthrough", "Demo 2: Calling & Anti-calling", "Demo 3: Tractors & Combos (Flush)",
        "Demo 4: Find a partner or 1v3 Strategy"]
    assert cards[3].subtitle_lbl.text == "What to do when you have both calling cards."
    assert all(c.children[-1].children[0].text == "▶" for c in cards)


def test_opening_empties_the_message_line(quorvan, desk, calls):
    desk.table.message_label.text = "Your turn"
    opened(quorvan, desk)
    assert desk.message == ""


def test_opening_without_a_table_screen(quorvan, desk, calls):
    quorvan.GameScreen.game_app = None
    desk.table.message_label.text = "kept"
    opened(quorvan, desk)
    assert desk.message == "kept"


def test_rules_page_opens_a_moment_after_closing_and_only_once(quorvan, desk, calls):
    popup = opened(quorvan, desk)
    how = buttons_of(popup)[1]
    how.dispatch("on_release")
    how.dispatch("on_release")
    assert calls.pages == []
    desk.clock.step(0.1)
    assert calls.pages == [quorvan.SITE_BASE_URL + "/how?lang=en"]
    desk.settle()
    assert desk.popups() == []


def test_more_videos_opens_the_longer_list(quorvan, desk, calls):
    quorvan.game_params["video"]["eng"]["more"] = "https://v.example/all"
    tap(buttons_of(opened(quorvan, desk))[2])
    desk.settle()
    assert calls.pages == ["https://v.example/all"]


def test_a_video_card_closes_the_popup_and_opens_its_video(quorvan, desk, calls):
    quorvan.game_params["video"]["eng"]["demo_3"] = "https://v.example/3"
    popup = opened(quorvan, desk)
    cards_of(popup)[2].dispatch("on_release")
    desk.settle()
    assert desk.popups() == [] and calls.pages == ["https://v.example/3"]


def test_addresses_come_from_the_parameters_of_each_opening(quorvan, desk, calls):
    first = opened(quorvan, desk)
    quorvan.game_params = {"video": {"eng": {"demo_1": "https://new.example/1"}}}
    assert cards_of(first)[0].url != "https://new.example/1"
    tap(buttons_of(first)[3])
    desk.settle()
    second = opened(quorvan, desk)
    assert [c.url for c in cards_of(second)] == ["https://new.example/1", None, None, None]
    tap(buttons_of(second)[2])  # no list of more videos: the button only closes
    desk.settle()
    assert desk.popups() == [] and calls.pages == []


def test_parameters_without_videos_still_open_the_popup(quorvan, desk, calls):
    quorvan.game_params = {"game": {}}
    popup = opened(quorvan, desk)
    cards_of(popup)[0].dispatch("on_release")
    desk.settle()
    assert desk.popups() == [popup] and calls.pages == []


@pytest.mark.parametrize("app, started", [
    (None, False),
    (types.SimpleNamespace(tour_overlay=None, single_player_screen="screen"), False),
    (types.SimpleNamespace(single_player_screen="screen"), False),
    (types.SimpleNamespace(tour_overlay="overlay", single_player_screen="screen"), True),
])
def test_tour_button(quorvan, desk, calls, app, started):
    calls.app = app
    quorvan.language = "CHN"
    tap(buttons_of(opened(quorvan, desk))[0])
    desk.settle()
    assert desk.popups() == []
    assert calls.tours == ([{"overlay": "overlay", "screen": "screen", "language": "CHN"}] if started else [])


def test_close_outside_and_timer(quorvan, desk, calls):
    tap(buttons_of(opened(quorvan, desk))[3])
    desk.settle()
    assert desk.popups() == []
    opened(quorvan, desk)
    desk.touch_outside()
    assert desk.popups() == []
    popup = opened(quorvan, desk)
    desk.after(9)
    assert desk.popups() == [popup]
    desk.after(0.6)
    assert desk.popups() == []


def test_an_earlier_popups_timer_leaves_a_later_one_open(quorvan, desk, calls):
    first = opened(quorvan, desk)
    desk.after(3)
    tap(buttons_of(first)[3])
    desk.settle()
    second = opened(quorvan, desk)
    desk.after(6)
    assert desk.popups() == [second]


def test_a_closed_popup_is_collected(quorvan, desk, calls):
    def open_and_close():
        popup = opened(quorvan, desk)
        tap(buttons_of(popup)[3])
        desk.after(11)
        desk.let_animations_end()
        return popup

    assert collected(open_and_close)


def test_the_scroll_bar_fades_at_the_opening_only_when_drawn(quorvan, desk, calls):
    from kivy.uix.scrollview import ScrollView
    popup = quorvan.open_help_popup(None)
    [scroll] = [w for w in popup.walk(restrict=True) if isinstance(w, ScrollView)]
    colours = []
    scroll.bind(_bar_color=lambda _, colour: colours.append(list(colour)))
    for _ in range(75):
        desk.clock.step(0.02)
    drawn = scroll.viewport_size[1] > scroll.height
    assert colours and colours[-1] == list(scroll.bar_inactive_color)
    # One that is not drawn takes its resting colour at once: no frame is drawn for it.
    assert (len(colours) > 2) == drawn
