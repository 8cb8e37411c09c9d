"""The widgets both table screens hang on their table widget: names, classes, list identities,
the records widgets, the seats and the construction's outward effects."""
import pytest

from quorvan.screens.vocabulary import SEAT_LISTS, TRANSLATABLE, VOCABULARY, names_on


def cls_named(quorvan, name):
    return name if isinstance(name, type) else getattr(quorvan, name)


@pytest.mark.parametrize("kind, count", [("single", 81), ("multi", 71)])
def test_every_name_of_the_vocabulary_and_nothing_else_with_its_class(quorvan, build_screen, kind, count):
    screen = build_screen(kind)
    root = screen.root
    assert names_on(root, set(vars(quorvan.GameScreen()))) == set(VOCABULARY[kind])
    assert len(VOCABULARY[kind]) == count
    for name, cls in VOCABULARY[kind].items():
        assert type(getattr(root, name)) is cls_named(quorvan, cls), name
    assert getattr(root, "bottom_label", None) is None


def test_the_two_screens_share_65_names(quorvan):
    common = set(VOCABULARY["single"]) & set(VOCABULARY["multi"])
    assert len(common) == 65


@pytest.mark.parametrize("kind", ["single", "multi"])
def test_per_seat_lists_hold_the_named_seat_widgets(build_screen, kind):
    root = build_screen(kind).root
    for list_name, role in SEAT_LISTS.items():
        entries = getattr(root, list_name)
        assert len(entries) == 4
        for seat in range(4):
            assert entries[seat] is getattr(root, f"player{seat}_{role}"), (list_name, seat)


@pytest.mark.parametrize("kind", ["single", "multi"])
def test_translatable_widgets_in_order_and_only_this_screens_own(build_screen, kind):
    screen, other = build_screen(kind), build_screen("multi" if kind == "single" else "single")
    members = screen.root.translatable_widgets
    assert [id(w) for w in members] == [id(getattr(screen.root, name)) for name in TRANSLATABLE[kind]]
    assert not {id(w) for w in members} & {id(w) for w in other.root.translatable_widgets}
    assert members is not type(screen.root).translatable_widgets


@pytest.mark.parametrize("kind", ["single", "multi"])
def test_construction_leaves_the_records_widgets_unparented_and_the_table_as_only_child(quorvan, build_screen, kind):
    screen = build_screen(kind)
    root = screen.root
    assert screen.children == [root] and isinstance(root, quorvan.GameScreen)
    assert quorvan.GameScreen.game_app is None
    for name in ("level_star", "title_belt", "level_up_img", "title_up_img", "exp_progress_bar",
                 "level_value_label", "title_value_label", "win_value_label", "lose_value_label",
                 "best_value_label", "worst_value_label"):
        assert getattr(root, name).parent is None, name
    for name in ("level_value_label", "title_value_label", "win_value_label", "lose_value_label",
                 "best_value_label", "worst_value_label"):
        assert getattr(root, name).text == ""
    assert (root.exp_progress_bar.value, root.exp_progress_bar.max) == (0, 100)


def test_the_animations_take_their_size_from_the_scale_at_construction(quorvan, build_screen):
    quorvan.GameScreen.scale_x, quorvan.GameScreen.scale_y = 1.5, 0.5
    root = build_screen().root
    for name, file_name in (("level_up_img", "level_up.zip"), ("title_up_img", "title_up.zip")):
        image = getattr(root, name)
        assert image.source.endswith(file_name)
        assert tuple(image.size) == pytest.approx((quorvan.dp(450), quorvan.dp(150)))
        assert (tuple(image.size_hint), image.fit_mode) == ((None, None), "fill")
    quorvan.GameScreen.scale_x = 1.0
    assert tuple(root.level_up_img.size) == pytest.approx((quorvan.dp(450), quorvan.dp(150)))


@pytest.mark.parametrize("stored, belt, title", [
    (0, "title_belt_1.png", 0),
    (4, "title_belt_5.png", 4),
    (12, "title_belt_13.png", 12),
    (40, "title_belt_13.png", 12),  # beyond the last title: the last title and belt
])
def test_title_belt_and_title_line_follow_the_stored_title_level(quorvan, build_screen, stored, belt, title):
    quorvan.player_records["current_title_level"] = stored
    root = build_screen().root
    assert root.title_belt.source.endswith("/" + belt)
    assert root.player0_title_label.text == quorvan.player_level_titles[title]


@pytest.mark.parametrize("kind, local_delay", [("single", 1.3), ("multi", 3.3)])
def test_seats_show_their_player_and_are_laid_out_as_their_place_asks(quorvan, build_screen, kind, local_delay):
    quorvan.params["nickname"] = "Mira"
    quorvan.avatar_files[2] = "avatar_5.zip"
    root = build_screen(kind).root
    expected = {  # seat: name, column height, halign, line centre_x, delay, box hint, image first
        0: ("Mira", 0.8, "left", 0.5, local_delay, (0.3, 1), True),
        1: (quorvan.player_name_text + "1", 0.3, "left", 0.6, 3.9, (0.22, 0.8), True),
        2: (quorvan.player_name_text + "2", 0.8, "left", 0.5, 3.7, (0.25, 1), True),
        3: (quorvan.player_name_text + "3", 0.3, "right", 0.4, 4.1, (0.2, 0.8), False),
    }
    for seat, (nickname, column, halign, centre_x, delay, box_hint, image_first) in expected.items():
        box, image = getattr(root, f"player{seat}_box"), getattr(root, f"player{seat}_img")
        info = getattr(root, f"player{seat}_info_box")
        lines = [getattr(root, f"player{seat}_{role}_label") for role in ("nickname", "title", "host")]
        assert [line.text for line in lines] == [nickname, lines[1].text if seat == 0 else "", ""]
        assert tuple(box.size_hint) == box_hint and box.orientation == "horizontal"
        assert tuple(info.size_hint) == (0.5, column) and info.cols == 1
        assert box.children[::-1] == ([image, info] if image_first else [info, image])
        assert info.children[::-1][1:4] == lines
        assert [tuple(c.size_hint) for c in info.children[::-1]] == [(1, 0.05), (1, 0.3), (1, 0.3), (1, 0.3),
                                                                      (1, 0.05)]
        for line in lines:
            assert (line.halign, line.pos_hint["center_x"], line.pos_hint["center_y"]) == (halign, centre_x, 0.5)
            assert list(line.color) == list(quorvan.window_text_color)
            assert line.font_size == quorvan.GameScreen.font_size
        assert (image.source, image.fallback_source) == (quorvan.avatar_files[seat],
                                                         quorvan.avatar_files_default[seat])
        assert (image.anim_delay, image.fit_mode, tuple(image.size_hint)) == (delay, "contain", (0.5, 1))


def test_a_seat_line_lays_its_text_out_in_its_own_box(build_screen, clock):
    line = build_screen().root.player3_nickname_label
    line.size = (180, 40)
    assert tuple(line.text_size) == (180, 40)


@pytest.mark.parametrize("widget", ["player0_nickname_label", "player2_nickname_label", "player1_host_label",
                                    "message_label"])
def test_nicknames_and_server_texts_show_as_typed_not_as_markup(build_screen, widget):
    label = getattr(build_screen().root, widget)
    label.text_size = (None, None)
    label.text = "[b]Eve[/b]"
    label.texture_update()
    marked = label.texture_size[0]
    label.text = "Eve"
    label.texture_update()
    assert label.markup is False
    assert marked > label.texture_size[0] * 2  # the brackets are drawn, not read as markup


@pytest.mark.parametrize("kind", ["single", "multi"])
def test_a_missing_icon_stops_the_construction_with_the_lookup_error(quorvan, build_screen, monkeypatch, kind):
    icons = dict(quorvan.suit_icons)
    icons["♣"] = "no_such_club.png"
    monkeypatch.setattr(quorvan, "suit_icons", icons)
    with pytest.raises(FileNotFoundError, match="^Asset not found: .*no_such_club.png"):
        build_screen(kind)


def test_a_missing_belt_picture_stops_the_construction(quorvan, build_screen, monkeypatch, tmp_path):
    monkeypatch.setattr(quorvan, "player_level_titles", quorvan.player_level_titles + ["Beyond"])
    quorvan.player_records["current_title_level"] = 13
    with pytest.raises(FileNotFoundError, match="^Asset not found: .*title_belt_14.png"):
        build_screen()
