"""The single-player tour on the real single-player screen: its start, its thirteen steps in both
languages, the calling buttons as one group, the waiting play button and window resizes."""
import pytest
from kivy.metrics import dp
from kivy.uix.relativelayout import RelativeLayout
from kivy.uix.widget import Widget

from quorvan.screens.conftest import drain_image_loader

STEPS = [
    # target, location, English text, Chinese text
    ("language_button", "bottom", "Tap to change language.", "点击切换语言。"),
    ("new_button", "bottom", "Tap to start a new game round.", "点击开始新一局游戏。"),
    ("settings_button", "bottom", "Set nickname, select themes, choose avatar, ...",
     "设置游戏昵称，选择界面主题，设置玩家头像 。。。"),
    ("dashboard_button", "bottom", "Shows user information after login: \ngame stats, leaderboard, ...",
     "显示登录后用户信息：\n游戏数据，排行榜 。。。"),
    ("login_button", "bottom", "Various ways to register/login, how to play, game terms, delete account.",
     "多种注册登录方式，游戏玩法，游戏条款，删除账号。"),
    ("game_menu", "bottom",
     "Game actions: wiew the trick history of the current round, save progress of current round, "
     "load saved game round.",
     "游戏操作：查看出牌记录，保存当前牌局，导入存储的牌局。"),
    ("called_box", "bottom",
     "Shows the suit called by the host. The player with the other 7 of the same suit is the host's partner.",
     "显示庄家叫牌花色。有另外一张同花色7的玩家是庄家的队友。"),
    ("trump_box", "bottom",
     "Trump suit, if no anti-call, trump is same as called suit. \nIf anti-called, trump is the final "
     "anti-called suit.",
     "主牌花色，如果没有反主，则与叫牌花色相同。\n如果有反主，由最终反主的花色决定。"),
    ("score_box", "bottom", "Total score of the attack team, only shown after host's partner is revealed.",
     "闲家队伍总计得分，只有在庄家队友明确身份后才显示。"),
    ("friend_button", "bottom", "Quick button to open friend panel.", "快捷按钮，打开好友面板。"),
    ("calling_buttons", "top", "When conditions allow, tap to call or anti-call.", "条件许可时，点击叫牌或反主。"),
    ("play_button", "top",
     "Tap to play the selected card, selection must follow the patterns.\nIf you call or anti-call, becomes "
     "Assign for you to put down 8 cards to bottom.",
     "点击打出你所选的牌，选牌需要遵循组合规则。\n如果你叫牌或反主，变为 压底，点击放下8张底牌。"),
    ("auto_play_button", "top", "Let the AI automatically select and play cards for you.",
     "交给AI系统帮你自动选牌和打牌。"),
]


def window_rect(widget):
    return (*widget.to_window(widget.x, widget.y), widget.width, widget.height)


@pytest.fixture
def table(stage, quorvan):
    """The single-player screen under the overlay, laid out."""
    screen = quorvan.SinglePlayerScreen(name="single_player")
    stage.root.add_widget(screen, index=len(stage.root.children))
    quorvan.GameScreen.game_app = screen
    stage.run(0.2)
    drain_image_loader()
    yield screen
    stage.root.remove_widget(screen)
    drain_image_loader()


def start(stage, table, quorvan, language):
    quorvan.start_single_player_tour(overlay=stage.overlay, screen=table, language=language)


def shown_step(stage, seconds=0.2):
    """Lets the clock run until the overlay shows again, and gives what it shows."""
    stage.run(seconds)
    return stage.shows[-1]


@pytest.mark.parametrize("language, column", [("ENG", 2), ("CHN", 3), ("chn", 2), ("", 2)])
def test_the_thirteen_steps(stage, table, quorvan, language, column):
    start(stage, table, quorvan, language)
    stage.run(0.5)
    assert stage.overlay.language == language
    for number, (target, location, *_texts) in enumerate(STEPS, start=1):
        rect, text, is_last, where = shown_step(stage, 0.35)  # taps further apart than the debounce
        assert text == STEPS[number - 1][column], number
        assert (is_last, where) == (number == 13, location), number
        if target == "calling_buttons":
            assert rect == quorvan.group_window_rect(table.root.calling_buttons)
        else:
            assert rect == window_rect(getattr(table.root, target)), number
        if number == 13:
            assert stage.overlay.btn_next.text == ("完成" if language == "CHN" else "Done")
        stage.tap_widget(stage.overlay.btn_next)
    stage.run(2.0)
    assert not stage.overlay.visible and len(stage.shows) == 13
    assert not stage.floor.touched


def test_the_tour_starts_half_a_second_later(stage, table, quorvan):
    stage.overlay.set_language("CHN")
    start(stage, table, quorvan, "ENG")
    stage.run(0.45)
    assert stage.overlay._on_next is None and stage.overlay.language == "CHN" and stage.shows == []
    stage.clock.step(0.05)
    assert stage.overlay.language == "ENG" and stage.overlay._on_next is not None and stage.shows == []
    stage.clock.step(0)
    assert stage.shows[0][0] == window_rect(table.root.language_button)
    assert stage.overlay.visible and stage.overlay.btn_skip.text == "Skip"


@pytest.mark.parametrize("call", [
    lambda tour, overlay, screen: tour(overlay, screen),
    lambda tour, overlay, screen: tour(overlay, screen=screen),
    lambda tour, overlay, screen: tour(overlay=overlay),
    lambda tour, overlay, screen: tour(screen=screen, language="ENG"),
])
def test_start_takes_named_arguments_only(stage, table, quorvan, call):
    with pytest.raises(TypeError):
        call(quorvan.start_single_player_tour, stage.overlay, table)
    stage.run(1.0)
    assert stage.overlay._on_next is None and stage.shows == []


def test_skip_leaves_the_tour_hidden_for_good(stage, table, quorvan):
    start(stage, table, quorvan, "ENG")
    stage.run(0.5)
    shown_step(stage)
    stage.tap_widget(stage.overlay.btn_skip)
    stage.run(3.0)
    assert not stage.overlay.visible and len(stage.shows) == 1
    assert not stage.floor.touched


def wait_on_a_collapsed_play_button(stage, table, quorvan):
    """Walks the tour to step 12 with the play button collapsed, as while Assign shows."""
    start(stage, table, quorvan, "ENG")
    stage.run(0.5)
    for _ in range(11):
        shown_step(stage)
        stage.overlay._on_next()
    table.root.play_button.hide()
    stage.run(1.0)
    assert stage.shows[-1][1] == STEPS[10][2]  # still the calling buttons


def test_the_play_button_step_waits_while_it_is_collapsed(stage, table, quorvan):
    wait_on_a_collapsed_play_button(stage, table, quorvan)
    table.root.play_button.show()
    assert shown_step(stage)[1] == STEPS[11][2]


def test_leaving_the_waiting_play_button_step(stage, table, quorvan):
    wait_on_a_collapsed_play_button(stage, table, quorvan)
    stage.overlay._on_next()
    assert shown_step(stage)[1] == STEPS[12][2]
    table.root.play_button.show()
    stage.run(2.0)
    assert stage.shows[-1][1] == STEPS[12][2] and len(stage.shows) == 12


@pytest.fixture
def resize_window(kivy_window, stage):
    """resize_window(width, height) resizes the real window as a user would; the size is put back
    afterwards."""
    original = tuple(kivy_window.size)

    def resize(width, height):
        kivy_window.size = (width, height)
    yield resize
    kivy_window.size = original
    stage.run(0.3)


def test_a_window_resize_shows_the_step_again_where_its_target_has_moved(stage, table, quorvan, kivy_window,
                                                                         resize_window):
    start(stage, table, quorvan, "ENG")
    stage.run(0.5)
    shown_step(stage)
    first = shown_step(stage)[0]
    width, height = kivy_window.size
    resize_window(int(width * 0.75), int(height * 0.9))
    stage.run(0.3)
    moved = window_rect(table.root.language_button)
    assert moved != first
    assert stage.shows[-1][:2] == (moved, STEPS[0][2])
    assert tuple(stage.overlay.target_rect) == moved
    shows = len(stage.shows)
    stage.overlay._on_skip()
    resize_window(width, height)
    stage.run(0.3)
    assert len(stage.shows) == shows and not stage.overlay.visible


def test_a_second_start_drives_only_the_new_tour(stage, table, quorvan, kivy_window):
    start(stage, table, quorvan, "ENG")
    stage.run(0.5)
    shown_step(stage)
    stage.overlay._on_next()
    start(stage, table, quorvan, "CHN")  # as from the help popup
    stage.run(0.7)
    stage.overlay._on_next()
    shown_step(stage)
    kivy_window.dispatch("on_resize", *kivy_window.size)  # both tours are bound; only the new one shows
    stage.run(1.0)
    assert [show[1] for show in stage.shows] == [STEPS[0][2], STEPS[1][2], STEPS[0][3], STEPS[1][3], STEPS[1][3]]


def placed(window_pos, size):
    """A widget whose window position is window_pos, inside a relative layout."""
    holder = RelativeLayout(pos=(window_pos[0] - 40, window_pos[1] - 20))
    widget = Widget(pos=(40, 20), size=size)
    holder.add_widget(widget)
    return widget


@pytest.mark.parametrize("widgets, pad, expected", [
    (lambda: [placed((100, 50), (40, 30))], 6, (94, 44, 52, 42)),
    (lambda: [None, placed((100, 50), (40, 30)), None], 6, (94, 44, 52, 42)),
    (lambda: [placed((0, 0), (10, 10)), placed((20, 5), (10, 10))], 0, (0, 0, 30, 15)),
    (lambda: [placed((70, 80), (0, 0)), placed((70, 80), (0, 0))], 5, (65, 75, 10, 10)),
    (lambda: [], 6, None),
    (lambda: [None, None], 6, None),
])
def test_group_window_rect(quorvan, kivy_window, widgets, pad, expected):
    assert quorvan.group_window_rect(widgets(), pad) == expected


def test_group_window_rect_default_margin(quorvan, kivy_window):
    assert quorvan.group_window_rect([placed((100, 50), (40, 30))]) == \
        (100 - dp(6), 50 - dp(6), 40 + 2 * dp(6), 30 + 2 * dp(6))
