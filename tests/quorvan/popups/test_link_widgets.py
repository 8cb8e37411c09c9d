"""HyperlinkLabel and VideoCard: their look, and the address each one opens."""
import pytest

from support.kivy_env import collected


@pytest.fixture
def opened(quorvan, monkeypatch):
    """The addresses handed to open_urls."""
    pages = []
    monkeypatch.setattr(quorvan, "open_urls", lambda web_url: pages.append(web_url))
    return pages


@pytest.mark.parametrize("colour, hex_text", [
    ([0.2, 0.6, 1, 1], "#3399ffff"), ([1, 0.4, 0, 1], "#ff6600ff"), ([0.5, 0.5, 0.5, 0.5], "#7f7f7f7f"),
    ([0, 0, 0, 0], "#00000000"),
])
def test_colour_to_hex(quorvan, desk, colour, hex_text):
    assert quorvan.HyperlinkLabel()._color_to_hex(colour) == hex_text


def test_link_markup_with_the_colour_of_the_moment(quorvan, desk):
    label = quorvan.HyperlinkLabel(markup=False)
    assert label.markup is True
    label.set_link_text("Site", "https://example.org/how")
    assert label.text == "[color=#3399ffff][ref=https://example.org/how]Site[/ref][/color]"
    label.set_link_text("Site", "https://example.org/how", "")
    assert label.text.endswith("]Site[/ref][/color]")
    label.link_color = [1, 0.4, 0, 1]
    assert label.text.startswith("[color=#3399ffff]")  # not recoloured until set anew
    label.set_link_text("Site", "https://example.org/how", "Rules")
    assert label.text == "[color=#ff6600ff][ref=https://example.org/how]Rules[/ref][/color]"
    assert quorvan.HyperlinkLabel(link_color=[1, 0.4, 0, 1]).link_color == [1, 0.4, 0, 1]


def test_brackets_and_ampersands_never_become_markup(quorvan, desk, opened):
    label = quorvan.HyperlinkLabel()
    url = "https://example.org/a?x=1&y=[2]"
    label.set_link_text("[b]Ada & Bo[/b] [ref=file:///etc]", url)
    assert label.text == ("[color=#3399ffff][ref=https://example.org/a?x=1&amp;y=&bl;2&br;]"
                          "&bl;b&br;Ada &amp; Bo&bl;/b&br; &bl;ref=file:///etc&br;[/ref][/color]")
    label.texture_update()
    assert list(label.refs) == ["https://example.org/a?x=1&amp;y=&bl;2&br;"]
    label.dispatch("on_ref_press", next(iter(label.refs)))
    assert opened == [url]


def test_presses_closer_than_the_interval_open_once(quorvan, desk, opened):
    label = quorvan.HyperlinkLabel()
    label.set_link_text("Site", "https://example.org")
    label.dispatch("on_ref_press", "https://example.org")
    desk.clock.step(0.1)
    label.dispatch("on_ref_press", "https://example.org")
    desk.clock.step(0.1)
    label.dispatch("on_ref_press", "https://example.org")
    assert opened == ["https://example.org"] * 2


def make_card(quorvan, **kwargs):
    return quorvan.VideoCard(kwargs.pop("title", "Demo 1"), kwargs.pop("subtitle", "Learn the basics."),
                             kwargs.pop("url", "https://videos.example/1"), **kwargs)


def thumb_column(card):
    return card.children[-1]


@pytest.mark.parametrize("thumb, shows_image", [(None, False), ("", False), ("avatar_22.zip", True)])
def test_thumbnail_or_play_sign(quorvan, desk, thumb, shows_image):
    card = make_card(quorvan, thumb_source=thumb)
    [shown] = thumb_column(card).children
    if shows_image:
        assert isinstance(shown, quorvan.Image) and shown.source == thumb
    else:
        assert shown.text == "▶"
        assert shown.font_size == 2 * quorvan.GameScreen.font_size
        assert list(shown.color) == [0.8, 0, 0, 1]
    assert thumb_column(card).width == card._thumb_w


def test_card_layout_and_fixed_settings(quorvan, desk):
    card = make_card(quorvan, orientation="vertical", size_hint_y=None, height=90)
    assert (card.orientation, card.size_hint_x, card.height) == ("horizontal", 1, 90)
    assert card.children[0] is card.text_box
    assert card.text_box.children == [card.subtitle_lbl, card.title_lbl]
    assert (card.title_lbl.text, card.subtitle_lbl.text) == ("Demo 1", "Learn the basics.")
    assert card.title_lbl.font_size == pytest.approx(1.2 * quorvan.GameScreen.font_size)


def test_wrapping_follows_the_width_only(quorvan, desk):
    card = make_card(quorvan)
    font = quorvan.GameScreen.font_size
    card.width = 500
    assert card.title_lbl.text_size[0] == pytest.approx(500 - card._thumb_w - 2 * font)
    assert card.subtitle_lbl.height == card.subtitle_lbl.texture_size[1]
    card.width = card._thumb_w + 2 * font - 1
    assert card.title_lbl.text_size[0] == card.subtitle_lbl.text_size[0] == 0
    card.height = 300
    assert card.title_lbl.text_size[0] == 0


def test_background_follows_the_card(quorvan, desk):
    card = make_card(quorvan)
    card.pos, card.size = (30, 40), (300, 80)
    assert (tuple(card._bg.pos), tuple(card._bg.size)) == ((30, 40), (300, 80))


def test_release_closes_the_popup_then_opens_the_page(quorvan, desk, opened):
    from kivy.uix.popup import Popup
    popup = Popup(title="Help")
    popup.open(animation=False)
    closed = []
    popup.bind(on_dismiss=lambda *_: closed.append(True))
    card = make_card(quorvan, parent_popup=popup)
    card.dispatch("on_release")
    assert closed == [True] and opened == []
    card.url = "https://videos.example/changed"
    desk.clock.step(0.1)
    assert opened == ["https://videos.example/changed"]
    desk.clock.step(1)
    card.dispatch("on_release")
    desk.clock.step(0.2)
    assert len(opened) == 1  # within 2 s of the handled release
    desk.clock.step(2)
    card.dispatch("on_release")
    desk.clock.step(0.2)
    assert len(opened) == 2


@pytest.mark.parametrize("url", ["", None])
def test_a_card_without_an_address_does_nothing(quorvan, desk, opened, url):
    from kivy.uix.popup import Popup
    popup = Popup(title="Help")
    popup.open(animation=False)
    card = make_card(quorvan, url=url, parent_popup=popup)
    card.dispatch("on_release")
    desk.clock.step(0.2)
    assert popup._is_open and opened == []
    popup.dismiss(animation=False)


def test_a_card_needs_its_title_subtitle_and_address(quorvan, desk):
    with pytest.raises(TypeError, match="url"):
        quorvan.VideoCard("Demo", "Sub")


def test_widgets_are_collected(quorvan, desk):
    def label():
        made = quorvan.HyperlinkLabel()
        made.set_link_text("Site", "https://example.org")
        return made

    assert collected(label)
    assert collected(lambda: make_card(quorvan))
