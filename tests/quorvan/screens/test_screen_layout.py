"""The table layout: the containers, their children in order, the fixed gaps and the deck image,
and at each window profile the whole tree inside the window with the four seats apart."""
import pytest

from support.window_profiles import PROFILES

TOP_BAR = {
    "single": ["help_box", "called_box", "trump_box", "score_box", 0.02, "player2_box", None, "new_box",
               "dashboard_box", "login_box"],
    "multi": ["called_box", "trump_box", "score_box", 0.1, "player2_box", None, "start_box", "chat_box"],
}


@pytest.fixture
def window_size(quorvan, monkeypatch):
    def set_size(width, height):
        monkeypatch.setattr(type(quorvan.Window), "size", property(lambda self: (width, height)))
    return set_size


def cells(grid, root):
    """A grid's children left to right: their names on the table widget, or the spacer's width hint."""
    names = {id(value): name for name, value in vars(root).items()}
    for slot in ("hand_layout",):
        names[id(getattr(root, slot))] = slot
    return [names.get(id(child), child.size_hint_x) for child in reversed(grid.children)]


@pytest.mark.parametrize("kind", ["single", "multi"])
def test_the_table_widget_holds_seven_children_in_drawing_order(build_screen, kind):
    root = build_screen(kind).root
    middle = root.children[-3]
    assert list(reversed(root.children)) == [root.top_bar, root.player2_trick_box, middle, root.player0_trick_box,
                                             root.message_bar, root.calling_layout, root.bottom_bar]
    assert cells(root.top_bar, root) == TOP_BAR[kind]
    assert (root.top_bar.cols, root.top_bar.rows) == ({"single": 10, "multi": 9}[kind], 1)
    assert cells(middle, root) == [0.02, "player3_box", "player3_trick_box", "bottom_card_box", "player1_trick_box",
                                   "player1_box", 0.05]
    assert (middle.cols, tuple(middle.size_hint), middle.pos_hint) == (7, (1, 0.45), {"x": 0, "y": 0.385})
    assert cells(root.bottom_bar, root) == ["hand_layout", 0.35, "player0_box"]
    assert (root.bottom_bar.cols, tuple(root.bottom_bar.size_hint)) == (4, (1, 0.2))
    assert root.bottom_card_box.children == [root.deck_img]
    for seat in range(4):
        assert root.player_trick_box[seat].children == []


def test_the_containers_carry_their_hints(build_screen, quorvan):
    root = build_screen().root
    card_row = 0.2 * quorvan.CARD_DISPLAY_SCALE
    expected = {
        "top_bar": ((1, 0.15), {"top": 0.995}),
        "player2_trick_box": ((0.3, card_row), {"center_x": 0.5, "y": 0.9}),
        "player0_trick_box": ((0.3, card_row), {"center_x": 0.5, "center_y": 0.35}),
        "player3_trick_box": ((0.1, 1), {"center_x": 0.5, "center_y": 0.5}),
        "player1_trick_box": ((0.1, 1), {"center_x": 0.5, "center_y": 0.5}),
        "bottom_card_box": ((0.3, 1), {"center_x": 0.5, "center_y": 0.5}),
        "bottom_bar": ((1, 0.2), {"center_x": 0.5, "center_y": 0.125}),
        "hand_layout": ((0.7, 1), {"center_x": 0.5, "center_y": 0.5}),
        "message_bar": ((1, None), {"center_x": 0.5, "y": 0.285}),
    }
    for name, (size_hint, pos_hint) in expected.items():
        widget = getattr(root, name)
        assert (tuple(widget.size_hint), widget.pos_hint) == (pytest.approx(size_hint), pos_hint), name
    assert root.message_bar.height == 100
    top = list(reversed(root.top_bar.children))
    spacer = top[top.index(root.player2_box) + 1]
    assert (spacer.size_hint_x, spacer.width, spacer.text) == (None, 100, "")


@pytest.mark.parametrize("kind", ["single", "multi"])
def test_gaps_and_deck_image_come_from_the_window_at_construction(quorvan, build_screen, window_size, kind):
    window_size(1000, 600)
    quorvan.GameScreen.card_width, quorvan.GameScreen.card_height = 130, 150
    root = build_screen(kind).root
    scale = quorvan.CARD_DISPLAY_SCALE
    grids = [root.top_bar, root.children[-3], root.bottom_bar, root.message_bar, root.calling_layout]
    for grid in grids:
        assert (list(grid.padding), list(grid.spacing)) == ([6, 6, 6, 6], [6, 6])
    for box in (root.called_box, root.trump_box, root.score_box):
        assert box.spacing == 6
    deck = root.deck_img
    assert (tuple(deck.size), tuple(deck.size_hint), deck.fit_mode) == ((130 * scale, 150 * scale), (None, None),
                                                                       "contain")
    assert tuple(deck.pos) == pytest.approx((500 - 104, 300 + 150 * scale * scale / 2))
    assert deck.source == quorvan.CARD_BACK
    window_size(2000, 1200)  # later resizes leave what was taken at construction
    root.do_layout()
    assert list(root.top_bar.spacing) == [6, 6] and tuple(deck.pos)[0] == pytest.approx(396)


LAYOUT = """
from kivy.base import EventLoop
from support.window_profiles import apply_profile
apply_profile(quorvan, {profile!r})
EventLoop.ensure_window()
window = tuple(quorvan.Window.size)
for kind, cls in (("single", quorvan.SinglePlayerScreen), ("multi", quorvan.MultiPlayerScreen)):
    screen = cls(name=kind)
    quorvan.Window.add_widget(screen)
    for _ in range(12):
        EventLoop.idle()
    root = screen.root
    names = {{id(value): name for name, value in vars(root).items()}}
    names[id(root.hand_layout)] = "hand_layout"
    rects = []
    for widget in root.walk(restrict=True):
        x, y = widget.to_window(widget.x, widget.y)
        icon = isinstance(widget.parent, quorvan.RoundedButtonImg) and widget is widget.parent.img
        rects.append([names.get(id(widget), type(widget).__name__), x, y, widget.width, widget.height, icon])
    report(**{{"layout " + kind: rects, "window": window}})
    quorvan.Window.remove_widget(screen)
"""

BEFORE_IMPORT = """
import sys
sys.path.insert(0, "tests")
from support.window_profiles import before_kivy
before_kivy({profile!r})
"""


def overlap(a, b):
    width = min(a[0] + a[2], b[0] + b[2]) - max(a[0], b[0])
    height = min(a[1] + a[3], b[1] + b[3]) - max(a[1], b[1])
    return width > 0.5 and height > 0.5


@pytest.fixture(scope="module", params=list(PROFILES))
def at_profile(request, tmp_path_factory, site_server):
    """(profile, run): one start at the window profile, in which the table's layout, the host's
    hand and the seat lines are looked at in turn, each on screens of its own."""
    from quorvan.startup_runner import StartupRunner
    profile = request.param
    runner = StartupRunner(tmp_path_factory.mktemp("profile"), site_server.url)
    looks = "".join(look.format(profile=profile) for look in (LAYOUT, HOST_HAND, SEAT_LINES))
    run = runner(looks, before_import=BEFORE_IMPORT.format(profile=profile))
    assert run.returncode == 0, run.import_error or run.stderr[-2000:]
    return profile, run


def test_at_each_window_profile_the_table_stays_inside_the_window_and_the_seats_apart(at_profile):
    profile, run = at_profile
    width, height = run["window"]
    assert (width, height) == PROFILES[profile]["size"]
    for kind in ("single", "multi"):
        rects = run["layout " + kind]
        # Player 2's trick box is an empty container reaching past the top by design: the trick
        # display reads only its height and places player 2's cards below the top bar.
        outside = [r for r in rects if r[0] != "player2_trick_box" and (
            r[1] < -0.5 or r[2] < -0.5 or r[1] + r[3] > width + 0.5 or r[2] + r[4] > height + 0.5)]
        if width < height:
            # Upright, the cells are taller than wide; a button's icon is a square of 0.8 of the
            # button's height, so the called-suit icon at the left edge spills past it.
            outside = [r for r in outside if not (r[5] and r[1] < 0 and r[1] + r[3] > 0)]
        assert outside == [], (kind, outside)
        seats = {r[0]: r[1:] for r in rects if r[0] in {f"player{n}_box" for n in range(4)}}
        assert len(seats) == 4
        crowded = [(a, b) for a in seats for b in seats if a < b and overlap(seats[a], seats[b])]
        assert crowded == [], (kind, crowded)
        assert all(r[2] > 0 and r[3] > 0 for r in seats.values())


# The host's 33 cards in the bottom exchange, on each screen at the profile: where the row ends,
# where the person's own seat box begins, and what a tap on the seat's avatar selects.
HOST_HAND = """
from kivy.base import EventLoop
from kivy.tests.common import UnitTestTouch
from support.window_profiles import apply_profile
apply_profile(quorvan, {profile!r})
EventLoop.ensure_window()
screen_class = quorvan.GameScreen
for kind, cls in (("single", quorvan.SinglePlayerScreen), ("multi", quorvan.MultiPlayerScreen)):
    screen = cls(name=kind)
    quorvan.Window.add_widget(screen)
    for _ in range(12):
        EventLoop.idle()
    screen_class.game_app = screen
    human = quorvan.HumanPlayer(0, None, "7")
    human.hand = quorvan.create_deck(2)[:33]
    screen_class.human_player = human
    screen_class.update_hand_display()
    for _ in range(6):
        EventLoop.idle()
    root = screen.root
    cards = [b for b in root.hand_layout.walk(restrict=True) if hasattr(b, "card")]
    lefts = [b.to_window(b.x, b.y)[0] for b in cards]
    rights = [b.to_window(b.right, b.y)[0] for b in cards]
    seat = root.player0_box
    avatar = root.player_img[0]
    touch = UnitTestTouch(*avatar.to_window(*avatar.center))
    touch.touch_down()
    touch.touch_up()
    report(**{{"host hand " + kind: {{"cards": len(cards), "row": [min(lefts), max(rights)], "seat_x": seat.to_window(seat.x, seat.y)[0],
                     "selected_by_avatar_tap": len(human.selected_cards)}}}})
    screen_class.human_player = None
    screen_class.game_app = None
    quorvan.Window.remove_widget(screen)
"""


def test_at_each_window_profile_the_host_hand_stays_clear_of_the_own_seat(at_profile):
    _, run = at_profile
    for kind in ("single", "multi"):
        shown = run["host hand " + kind]
        left, right = shown["row"]
        assert shown["cards"] == 33
        assert 0 <= left and right <= shown["seat_x"] + 0.5, (kind, shown)
        assert shown["selected_by_avatar_tap"] == 0, (kind, shown)


# Every seat given the longest title and a long name, on each screen at the profile: the lines
# each label draws.
SEAT_LINES = """
from kivy.base import EventLoop
from support.window_profiles import apply_profile
apply_profile(quorvan, {profile!r})
EventLoop.ensure_window()
for kind, cls in (("single", quorvan.SinglePlayerScreen), ("multi", quorvan.MultiPlayerScreen)):
    screen = cls(name=kind)
    quorvan.Window.add_widget(screen)
    root = screen.root
    for seat in range(4):
        root.player_name_label[seat].text = "Maximilian Alexander"
        root.player_title_label[seat].text = "Grand Master"
    for _ in range(12):
        EventLoop.idle()
    drawn = {{}}
    for role in ("player_name_label", "player_title_label"):
        for seat, label in enumerate(getattr(root, role)):
            label.texture_update()
            drawn[f"{{role}}{{seat}}"] = ["".join(word.text for word in line.words) for line in label._label._cached_lines]
    report(**{{"seat lines " + kind: drawn}})
    quorvan.Window.remove_widget(screen)
"""


def test_at_each_window_profile_a_seat_line_too_long_is_cut_at_its_end(at_profile):
    """Wrapped in its narrow column, a line would show only its last words: "Master" for a Grand Master."""
    _, run = at_profile
    for kind in ("single", "multi"):
        for label, lines in run["seat lines " + kind].items():
            given = "Maximilian Alexander" if label.startswith("player_name") else "Grand Master"
            assert len(lines) == 1 and lines[0][:4] == given[:4], (kind, label, lines)
