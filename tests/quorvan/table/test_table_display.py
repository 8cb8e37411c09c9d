"""What the table shows besides the hand: seats, bottom, trick boxes, labels, icons and flights."""
import logging

import pytest

from quorvan.own_nicknames import OWN_NICKNAME_IDS, OWN_NICKNAMES

H, S, C, D = "♥", "♠", "♣", "♦"
SCALE = 0.8


@pytest.fixture
def sizes(quorvan):
    screen = quorvan.GameScreen
    screen.card_width, screen.card_height = 100.0, 120.0
    screen.overlap_step_width, screen.overlap_step_height = 30.0, 45.0
    return screen


def file_name(widget):
    return widget.source.rsplit("/", 1)[-1]


def points(widgets):
    """The widgets' positions as one flat list, for pytest.approx."""
    return [value for widget in widgets for value in widget.pos]


def flat(pairs):
    return [value for pair in pairs for value in pair]


def images(box):
    """The images of a box's one container, in drawing order."""
    (container,) = box.children
    return list(reversed(container.children))


class TestSeatDisplay:
    def test_the_local_seat_shows_the_settings_and_its_own_title(self, quorvan, table, monkeypatch):
        monkeypatch.setitem(quorvan.params, "nickname", "Mei")
        monkeypatch.setitem(quorvan.player_records, "current_title_level", 4)
        quorvan.GameScreen.update_player_local_display()
        assert table.player_name_label[0].text == "Mei"
        assert table.player_img[0].source == quorvan.params["avatar_files"][0]
        assert table.player_title_label[0].text == quorvan.player_level_titles[4]

    @pytest.mark.parametrize("given", [13, 0, 7])
    def test_the_local_seat_shows_the_title_of_its_records_whatever_a_table_gives(self, quorvan, table, monkeypatch,
                                                                               given):
        monkeypatch.setitem(quorvan.player_records, "current_title_level", 2)
        quorvan.GameScreen.update_player_local_display(0, "Mei", "avatar_22.zip", given)
        assert table.player_title_label[0].text == quorvan.player_level_titles[2]

    @pytest.mark.parametrize("nickname, shown", OWN_NICKNAMES, ids=OWN_NICKNAME_IDS)
    def test_the_own_nickname_is_drawn_as_other_players_names_are(self, quorvan, table, monkeypatch, nickname, shown):
        monkeypatch.setitem(quorvan.params, "nickname", nickname)  # the server's, taken by the session check
        quorvan.GameScreen.update_player_local_display(player_id=0)
        assert table.player_name_label[0].text == shown

    def test_another_seat_without_a_title_level_shows_level_one(self, quorvan, table):
        quorvan.GameScreen.update_player_local_display(2, "Bo", "avatar_22.zip")
        assert (table.player_name_label[2].text, table.player_img[2].source) == ("Bo", "avatar_22.zip")
        assert table.player_title_label[2].text == quorvan.player_level_titles[1]

    def test_a_seat_outside_the_table_changes_nothing(self, quorvan, table):
        quorvan.GameScreen.update_player_local_display(4, "Bo", "avatar_22.zip", 2)
        assert [label.text for label in table.player_name_label] == ["", "", "", ""]
        assert table.message_label.text == ""

    @pytest.mark.parametrize("level, shown", [(13, -1), (99, -1), (10 ** 30, -1), (-1, 0), (-(10 ** 30), 0),
                                              (2.7, 2), (1e300, -1), (float("nan"), 0), ("3", 0), (True, 0)],
                             ids=["one past the last", "99", "10**30", "-1", "-10**30", "2.7", "1e300", "nan",
                                  "text", "bool"])
    def test_a_title_level_without_a_title_shows_the_nearest_and_the_seat(self, quorvan, table, level, shown,
                                                                          caplog):
        quorvan.GameScreen.update_player_local_display(1, "Bo", "avatar_22.zip", level)
        assert (table.player_name_label[1].text, table.player_img[1].source) == ("Bo", "avatar_22.zip")
        assert table.player_title_label[1].text == quorvan.player_level_titles[shown]
        assert table.message_label.text == ""
        [warning] = [r.getMessage() for r in caplog.records]
        assert warning.startswith(f"Title level {level} is outside the ")


class TestBottomDisplay:
    def test_one_card_back_stands_for_the_bottom(self, quorvan, table, sizes):
        quorvan.GameScreen.update_bottom_display(1)
        (back,) = images(table.bottom_card_box)
        assert back.source == quorvan.CARD_BACK
        assert tuple(back.size) == pytest.approx((64, 76.8))
        assert tuple(back.pos) == pytest.approx((440, 400 + 120 * 0.2 + 45 * SCALE))

    def test_the_bottom_face_up_is_a_row_left_of_the_middle(self, quorvan, table, sizes):
        bottom = [("5", H), ("K", S), ("10", D), ("BJ", "BJ"), ("2", C), ("3", C), ("4", C), ("6", C)]
        quorvan.GameScreen.bottom_cards = bottom
        quorvan.GameScreen.update_bottom_display(2)
        (container,) = table.bottom_card_box.children
        width = 7 * 30 * SCALE + 64
        assert tuple(container.size) == pytest.approx((width, 76.8))
        drawn = images(table.bottom_card_box)
        assert [file_name(i) for i in drawn[:4]] == ["52.png", "K1.png", "104.png", "BJ.png"]
        x0 = (1000 - width) * 0.48
        assert [i.x for i in drawn] == pytest.approx([x0 + 24 * n for n in range(8)])

    @pytest.mark.parametrize("code", [0, 3, "1", None])
    def test_codes_that_draw_nothing_leave_the_bottom_as_it_is(self, quorvan, table, sizes, code):
        quorvan.GameScreen.update_bottom_display(1)
        shown = list(table.bottom_card_box.children)
        quorvan.GameScreen.update_bottom_display(code)
        assert table.bottom_card_box.children == shown

    def test_an_empty_bottom_face_up_empties_the_box(self, quorvan, table, sizes):
        quorvan.GameScreen.update_bottom_display(1)
        quorvan.GameScreen.bottom_cards = []
        quorvan.GameScreen.update_bottom_display(2)
        assert table.bottom_card_box.children == []


class TestRefresh:
    def test_update_ui_reapplies_sizes_and_redraws(self, quorvan, table, human, sizes, monkeypatch):
        drawn = []
        monkeypatch.setattr(quorvan.GameScreen, "update_hand_display", staticmethod(lambda: drawn.append("hand")))
        monkeypatch.setattr(quorvan.GameScreen, "update_bottom_display", staticmethod(lambda code: drawn.append(code)))
        quorvan.GameScreen.font_size = 17
        quorvan.GameScreen.is_showing_bottom = 2
        quorvan.GameScreen.update_ui()
        assert drawn == ["hand", 2]
        assert {w.font_size for w in table.translatable_widgets + table.player_host_label} == {17}
        assert (table.message_label.font_size, table.score_label_2.font_size) == (17, 17)
        assert tuple(table.deck_img.size) == pytest.approx((64, 76.8))
        drawn.clear()
        quorvan.GameScreen.is_showing_bottom = 0
        quorvan.GameScreen.update_ui()
        assert drawn == ["hand"]

    def test_update_ui_without_a_screen_does_nothing(self, quorvan):
        quorvan.GameScreen.game_app = None
        quorvan.GameScreen.update_ui()


class TestTrickDisplay:
    TRICK = [(3, [("A", S)]), (0, [("5", H), ("BJ", "BJ"), ("K", H)]), (1, [("2", C)]), (2, [("9", D), ("9", D)])]

    def test_a_play_is_drawn_sorted_in_its_own_box_on_the_next_frame(self, quorvan, table, sizes, clock):
        quorvan.GameScreen.trump_suit = H
        quorvan.GameScreen.update_trick_display(self.TRICK, 0)
        assert table.player_trick_box[0].children == []  # drawn on the UI thread's next frame
        clock.step(0)
        drawn = images(table.player_trick_box[0])
        assert [i.card for i in drawn] == [("BJ", "BJ"), ("K", H), ("5", H)]
        assert [file_name(i) for i in drawn] == ["BJ.png", "K2.png", "52.png"]
        width = 2 * 30 * SCALE + 80
        assert points(drawn) == pytest.approx(flat(((1000 - width) * 0.5 - 40 + 24 * n, 400 - 96 * SCALE)
                                                   for n in range(3)))
        assert all(box.children == [] for box in table.player_trick_box[1:])

    @pytest.mark.parametrize("seat, expect", [
        # Right and left: columns beside the bottom box (300 wide); top: under the top bar.
        (1, lambda n: ((1000 + 300) * 0.5, (800 + 96) * 0.5 - 36 * n)),
        (2, lambda n: ((1000 - 104) * 0.5 - 40 + 24 * n, 800 - 60 - 120 - 45 * 0.5 * SCALE)),
        (3, lambda n: ((1000 - 300) * 0.4 - 64, (800 + 96) * 0.5 - 36 * n)),
    ])
    def test_each_seat_has_its_place(self, quorvan, table, sizes, clock, seat, expect):
        trick = [(seat, [("9", D), ("9", D)])] if seat == 2 else [(seat, [("A", S)])]
        quorvan.GameScreen.update_trick_display(trick, seat)
        clock.step(0)
        drawn = images(table.player_trick_box[seat])
        assert points(drawn) == pytest.approx(flat(expect(n) for n in range(len(drawn))))

    @pytest.mark.parametrize("status, files", [(0, ["cardback.png"]), (1, ["72.png"]),
                                               (2, ["72.png", "72.png"]), (3, []), (None, [])])
    def test_a_called_card_face_down_face_up_or_twice(self, quorvan, table, sizes, clock, status, files):
        quorvan.GameScreen.update_trick_display(self.TRICK, 1, ("7", H), status)
        clock.step(0)
        (container,) = table.player_trick_box[1].children
        assert [file_name(i) for i in reversed(container.children)] == files
        assert all(i.card == ("7", H) for i in container.children)

    def test_no_play_of_the_seat_leaves_its_box_and_the_latest_update_wins(self, quorvan, table, sizes, clock):
        quorvan.GameScreen.update_trick_display([(3, [("A", S)])], 3)
        quorvan.GameScreen.update_trick_display([(3, [("K", S)])], 3)
        quorvan.GameScreen.update_trick_display([(1, [("2", C)])], 3)
        quorvan.GameScreen.update_trick_display([], 3)
        clock.step(0)
        assert [i.card for i in images(table.player_trick_box[3])] == [("K", S)]

    def test_plays_of_other_sizes_after_a_clear_show_only_their_own_cards(self, quorvan, table, sizes, clock):
        box = table.player_trick_box[0]
        for play, cleared in (([("5", H), ("K", H), ("BJ", "BJ")], False), ([("2", C)], True),
                              ([("9", D), ("Q", D)], False), ([("A", S), ("K", S), ("Q", S), ("J", S)], True)):
            if cleared:
                quorvan.GameScreen.clear_trick_display()
                assert box.children == []
            quorvan.GameScreen.update_trick_display([(0, play)], 0)
            clock.step(0)
            (container,) = box.children
            drawn = images(box)
            screen = quorvan.GameScreen
            shown = sorted(play, key=lambda card: quorvan.card_sort_key(card, trump_suit=screen.trump_suit,
                                                                         trump_rank=screen.trump_rank))
            assert [i.card for i in drawn] == shown
            width = (len(play) - 1) * 30 * SCALE + 80
            assert tuple(container.size) == pytest.approx((width, 96))
            assert points(drawn) == pytest.approx(flat(((1000 - width) * 0.5 - 40 + 24 * n, 400 - 96 * SCALE)
                                                       for n in range(len(play))))

    def test_a_resize_places_the_shown_cards_as_a_draw_at_the_new_size_would(self, quorvan, table, sizes, clock,
                                                                            monkeypatch):
        """Cards played at one window size follow the window: after a resize, each seat's
        cards (a called card shown twice among them) lie where a new draw puts them."""
        screen = quorvan.GameScreen

        def show_all():
            for seat in (0, 2, 3):
                screen.update_trick_display(self.TRICK, seat)
            screen.update_trick_display([], 1, ("7", H), 2)
            clock.step(0)

        def placed():
            return [[(tuple(i.pos), tuple(i.size), i.card, i.source) for i in images(box)]
                    for box in table.player_trick_box]
        show_all()
        before = placed()
        monkeypatch.setattr(type(quorvan.Window), "size", property(lambda self: (720, 1600)))
        quorvan.on_window_resize()
        clock.step(0.2)
        after = placed()
        show_all()
        assert after == placed()
        assert all(moved != shown for moved, shown in zip(after, before))

    def test_an_invalid_seat_is_logged_and_draws_nothing(self, quorvan, table, sizes, clock, caplog):
        quorvan.GameScreen.update_trick_display([], 4, ("7", H), 1)
        clock.step(0)
        assert "Invalid player id: 4. Cannot update trick display." in caplog.text
        assert all(box.children == [] for box in table.player_trick_box)


class TestLabels:
    def test_clearing_the_table_between_rounds(self, quorvan, table, human, monkeypatch):
        monkeypatch.setattr(quorvan, "is_auto_play", True)
        human.hand = [("A", S)]
        quorvan.GameScreen.update_hand_display()
        for widget in [table.play_button, table.assign_button, *table.calling_buttons, table.save_button,
                       table.history_button, table.auto_play_button]:
            widget.disabled = False
        table.player_host_label[2].text, table.message_label.text, table.score_label_2.text = "Host", "hi", "80"
        table.auto_play_button.text = "Manual"
        quorvan.GameScreen.clear_host_label(is_multi=True)
        assert quorvan.is_auto_play is False and table.hand_layout.children == []
        assert all(w.disabled for w in [table.play_button, table.assign_button, *table.calling_buttons])
        assert (table.player_host_label[2].text, table.message_label.text, table.score_label_2.text) == ("", "", "")
        assert table.called_img.image_source == table.trump_img.image_source == quorvan.EMPTY_IMAGE
        assert not table.save_button.disabled and table.auto_play_button.text == "Manual"
        quorvan.GameScreen.clear_host_label()
        assert table.save_button.disabled and table.history_button.disabled and table.auto_play_button.disabled
        assert table.auto_play_button.text == quorvan.auto_button_text

    def test_the_host_marker(self, quorvan, table):
        quorvan.GameScreen.host_player = 3
        table.assign_button.disabled, table.message_label.text = False, "x"
        quorvan.GameScreen.update_host_label()
        assert table.player_host_label[3].text == quorvan.player_host_text
        assert table.assign_button.disabled and table.message_label.text == ""

    @pytest.mark.parametrize("host, partner, clear, shown", [
        (2, None, False, ["10", "20", "Host", "40"]),
        (0, 2, True, ["Host", "", "Host", ""]),
        (0, None, True, ["Host", "", "", ""]),
    ])
    def test_seat_scores(self, quorvan, table, host, partner, clear, shown):
        for label in table.player_host_label:
            label.text = "Host"
        quorvan.GameScreen.host_player, quorvan.GameScreen.host_partner = host, partner
        quorvan.GameScreen.update_player_score([10, 20, 30, 40], clear_score=clear)
        assert [label.text for label in table.player_host_label] == shown

    @pytest.mark.parametrize("language, line", [("ENG", "The table could not be drawn."), ("CHN", "牌桌显示出错。")])
    @pytest.mark.parametrize("scores", [[10, 20], ["9" * 5000]], ids=["too few", "quoting the server"])
    def test_a_failed_drawing_tells_the_player_and_logs_the_reason(self, quorvan, table, monkeypatch, caplog,
                                                                   language, line, scores):
        monkeypatch.setattr(quorvan, "language", language)
        quorvan.GameScreen.host_player = 0
        quorvan.GameScreen.update_player_score(scores)
        assert table.message_label.text == line
        [error] = [r.getMessage() for r in caplog.records if r.levelno == logging.ERROR]
        assert error == "update_player_score failed: four seat scores are needed, not " + repr(scores)

    @pytest.mark.parametrize("score, shown", [(None, "85"), (0, "0"), (120, "120")])
    def test_the_score_box(self, quorvan, table, score, shown):
        quorvan.GameScreen.total_attack_score = 85
        quorvan.GameScreen.update_score_display(score)
        assert table.score_label_2.text == shown

    def test_the_called_and_trump_icons(self, quorvan, table, monkeypatch):
        monkeypatch.setattr(quorvan, "called_suit", None)
        quorvan.GameScreen.trump_suit = "BJ"
        table.trump_img.image_source = "before.png"
        quorvan.GameScreen.update_trump_display(True, False)
        assert table.called_img.image_source.endswith("cards/empty.png")
        assert table.trump_img.image_source == "before.png"
        quorvan.GameScreen.update_trump_display(False, True)
        assert table.trump_img.image_source.endswith("cards/BJ2.png")
        assert table.called_img.image_source.endswith("cards/empty.png")

    def test_clearing_the_trick_boxes(self, quorvan, table, clock):
        quorvan.GameScreen.update_trick_display([(1, [("A", S)])], 1)
        clock.step(0)
        quorvan.GameScreen.clear_trick_display()
        assert all(box.children == [] for box in table.player_trick_box)


class TestFlights:
    def flying(self, table, before):
        (card,) = [c for c in table.children if c not in before]
        return card

    @pytest.mark.parametrize("seat, end", [
        (0, (420, 50)),  # straight down to the bottom bar
        (1, (900 - 64, 350 + 76.8)),
        (2, (450 + 64, 650 - 76.8)),
        (3, (20 + 64, 350 + 76.8)),
    ])
    def test_a_pickup_flies_from_the_middle_to_the_seat_and_leaves_nothing(self, quorvan, table, sizes, clock,
                                                                          seat, end):
        before = list(table.children)
        quorvan.GameScreen.animate_pickup_bottom(seat)
        card = self.flying(table, before)
        assert tuple(card.pos) == pytest.approx((420, 448)) and card.source == quorvan.CARD_BACK
        assert tuple(card.size) == pytest.approx((80, 96))
        positions = []
        card.bind(pos=lambda w, p: positions.append(tuple(p)))
        clock.run_for(0.3)
        assert card.parent is table  # 0.4 s by default
        clock.run_for(0.2)
        assert positions[-1] == pytest.approx(end) and table.children == before

    def test_a_put_down_mirrors_the_pickup(self, quorvan, table, sizes, clock):
        before = list(table.children)
        quorvan.GameScreen.animate_assign_bottom(1)
        card = self.flying(table, before)
        assert tuple(card.pos) == pytest.approx((900 - 64, 350 + 76.8))
        positions = []
        card.bind(pos=lambda w, p: positions.append(tuple(p)))
        clock.run_for(0.5)
        assert positions[-1] == pytest.approx((420, 448)) and table.children == before

    def test_the_transitions_and_durations(self, quorvan, table, sizes, monkeypatch):
        made = []
        real = quorvan.Animation
        monkeypatch.setattr(quorvan, "Animation", lambda **kw: made.append(kw) or real(**kw))
        quorvan.GameScreen.animate_pickup_bottom(2)
        quorvan.GameScreen.animate_pickup_bottom(3, 0.05, "linear")
        quorvan.GameScreen.animate_assign_bottom(0)
        assert [(m["duration"], m["t"]) for m in made] == [(0.4, "in_back"), (0.05, "linear"), (0.4, "out_back")]

    def test_a_pickup_to_no_seat_puts_no_card_on_the_table(self, quorvan, table, sizes, caplog):
        before = list(table.children)
        quorvan.GameScreen.animate_pickup_bottom(5)
        assert table.children == before and "No seat 5" in caplog.text

    def test_a_flight_ending_after_a_screen_switch_leaves_the_old_table(self, quorvan, table, sizes, clock):
        import types
        before = list(table.children)
        quorvan.GameScreen.animate_pickup_bottom(1)
        quorvan.GameScreen.game_app = types.SimpleNamespace(root=quorvan.GameScreen())
        clock.run_for(0.5)
        assert table.children == before
