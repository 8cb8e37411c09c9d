"""LeaderboardRow: medal and status markup, background choice, styles and fixed layout."""
import pytest
from kivy.metrics import dp

from widgetset.helpers import approx_colour


@pytest.mark.parametrize("rank, text, markup", [
    (1, "[color=FFD700]1[/color]", True),
    (2, "[color=C0C0C0]2[/color]", True),
    (3, "[color=CD7F32]3[/color]", True),
    (2.0, "[color=C0C0C0]2.0[/color]", True),
    (4, "4", False),
    (0, "0", False),
])
def test_medals_colour_the_first_three_ranks(rb, rank, text, markup):
    row = rb.LeaderboardRow()
    row.rank = rank
    assert (row._lbl_rank.text, row._lbl_rank.markup) == (text, markup)


def test_a_rank_leaving_the_podium_drops_its_tags(rb):
    row = rb.LeaderboardRow()
    row.rank = 1
    row.rank = 5
    assert (row._lbl_rank.text, row._lbl_rank.markup) == ("5", False)


@pytest.mark.parametrize("status, shown", [
    ("online", "[color=00FF88]Online[/color]"),
    ("Online", "[color=00FF88]Online[/color]"),
    ("ONLINE", "[color=00FF88]Online[/color]"),
    ("", "[color=AAAAAA]Offline[/color]"),
    ("offline", "[color=AAAAAA]Offline[/color]"),
    ("[b]online[/b]", "[color=AAAAAA]Offline[/color]"),
])
def test_status_is_one_of_two_fixed_words_in_any_language(rb, status, shown):
    row = rb.LeaderboardRow(language="CHN")
    row.status = status
    assert row._lbl_status.text == shown and row._lbl_status.markup


def test_name_and_score_cells_show_markup_as_typed(rb):
    row = rb.LeaderboardRow()
    row.player, row.score = "[color=FF0000]Eve[/color]", "[b]9[/b]"
    assert not row._lbl_player.markup and not row._lbl_score.markup
    assert (row._lbl_player.text, row._lbl_score.text) == ("[color=FF0000]Eve[/color]", "[b]9[/b]")


def test_a_row_without_data(rb):
    row = rb.LeaderboardRow()
    cells = [c.text for c in (row._lbl_rank, row._lbl_player, row._lbl_level, row._lbl_score, row._lbl_status)]
    assert cells == ["0", "", "0", "", "[color=AAAAAA]Offline[/color]"]
    assert row._bg_color.rgba == approx_colour(row.row_bg)


@pytest.mark.parametrize("alt, is_me, background", [
    (False, False, "row_bg"), (True, False, "alt_bg"), (False, True, "me_bg"), (True, True, "me_bg"),
])
def test_background_marks_the_players_own_row_over_alternation(rb, alt, is_me, background):
    row = rb.LeaderboardRow(alt=alt)
    row.is_me = is_me
    assert row._bg_color.rgba == approx_colour(getattr(row, background))
    row.is_me = False
    assert row._bg_color.rgba == approx_colour(row.alt_bg if alt else row.row_bg)


def test_a_new_background_colour_shows_at_the_next_data_change(rb):
    row = rb.LeaderboardRow()
    row.row_bg = [1, 0, 0, 1]
    assert row._bg_color.rgba != approx_colour([1, 0, 0, 1])
    row.player = "Lin"
    assert row._bg_color.rgba == approx_colour([1, 0, 0, 1])


def test_styles_keep_what_a_later_call_leaves_out(rb):
    row = rb.LeaderboardRow()
    row.set_styles(font_sp=15, text_color=[1, 1, 1, 1], row_bg_color=[0, 0, 1, 1])
    row.set_styles(text_color=[1, 0, 0, 1])
    cells = (row._lbl_rank, row._lbl_player, row._lbl_level, row._lbl_score, row._lbl_status)
    assert {c.font_size for c in cells} == {15}
    assert all(c.color == approx_colour([1, 0, 0, 1]) for c in cells)
    assert row._bg_color.rgba == approx_colour(row.row_bg)
    with pytest.raises(TypeError):
        row.set_styles(14)


def test_layout_is_fixed_and_keywords_only(rb):
    row = rb.LeaderboardRow(height=90, orientation="vertical", padding=40, spacing=30, font_name="Other.ttf")
    assert (row.height, row.orientation, row.spacing) == (dp(32), "horizontal", dp(4))
    assert list(row.padding) == [dp(8), dp(2), dp(8), dp(2)] and row.font_name == "Other.ttf"
    assert [c.size_hint_x for c in reversed(row.children)] == [0.15, 0.35, 0.15, 0.2, 0.15]
    with pytest.raises(TypeError):
        rb.LeaderboardRow("ENG")


def test_background_follows_the_row_and_its_radius(rb):
    row = rb.LeaderboardRow()
    row.pos, row.size, row.radius = (10, 20), (300, 40), 4
    assert (tuple(row._bg_rect.pos), tuple(row._bg_rect.size)) == ((10, 20), (300, 40))
    assert [tuple(r) for r in row._bg_rect.radius] == [(4, 4)] * 4


def test_names_wrap_at_the_cell_width(rb):
    row = rb.LeaderboardRow()
    row._lbl_player.width = 120
    row.player = "A very long player name that does not fit"
    assert tuple(row._lbl_player.text_size) == (120, None)
