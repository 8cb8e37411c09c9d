"""CustomTabbedPanel: tab buttons, lazy contents handed over by the owner, the two events."""
import pytest
from kivy.metrics import dp
from kivy.uix.label import Label
from kivy.uix.widget import Widget

from widgetset.helpers import approx_colour

ACTIVE = [0.3, 0.5, 0.9, 1]
TEXT = [1, 1, 1, 1]


def make(ws, names=("One", "Two", "Three"), **options):
    return ws.CustomTabbedPanel(list(names), btn_bg_color=ACTIVE, btn_text_color=TEXT, **options)


def listen(panel):
    """Every event of the panel and its on_switch callback, in order."""
    log = []
    panel.bind(on_tab_switch=lambda p, i, n: log.append(("switch", i, n)),
               on_tab_clicked=lambda p, i, n: log.append(("clicked", i, n)))
    panel.on_switch = lambda p, i, n: log.append(("on_switch", i, n))
    return log


def shown_child(panel):
    children = panel.content_area.children
    assert len(children) <= 1
    return children[0] if children else None


def is_placeholder(widget):
    return isinstance(widget, Label) and widget.text == "Loading..."


def test_built_panel_selects_the_first_tab(ws):
    panel = make(ws, font_size=20)
    assert panel.orientation == "vertical" and panel.children == [panel.content_area, panel.tab_header_bar]
    assert panel.tab_header_bar.children[::-1] == panel.tab_buttons and len(panel.tab_buttons) == 3
    assert [b.text for b in panel.tab_buttons] == ["One", "Two", "Three"] and panel.tab_contents == [None] * 3
    assert [b.font_size for b in panel.tab_buttons] == pytest.approx([18] * 3)
    assert [tuple(b.size_hint) for b in panel.tab_buttons] == [(1 / 3, 1)] * 3
    header = panel.tab_header_bar
    assert (header.orientation, header.size_hint_y, header.height, header.spacing) == ("horizontal", None, dp(30), dp(5))
    placeholder = shown_child(panel)
    assert is_placeholder(placeholder) and placeholder.font_size == 20
    assert (placeholder.halign, placeholder.valign) == ("center", "middle")
    placeholder.size = (300, 200)
    assert tuple(placeholder.text_size) == (300, 200)
    assert panel.tab_buttons is not make(ws).tab_buttons and ws.CustomTabbedPanel.tab_buttons == []


def test_button_looks_follow_the_selection(ws):
    panel = make(ws)
    panel.tab_buttons[2].dispatch("on_press")
    looks = [list(b.bg_color_value) for b in panel.tab_buttons]
    assert looks == [ACTIVE, list(ws.BTN_DISABLED), list(ws.BTN_DISABLED)]
    panel.select_tab(2)
    assert [list(b.bg_color_value) for b in panel.tab_buttons] == [list(ws.BTN_DISABLED)] * 2 + [ACTIVE]
    assert all(list(b.text_color) == TEXT for b in panel.tab_buttons)


def test_three_buttons_share_the_header(ws, clock, shown):
    panel = shown(make(ws, size_hint=(None, None), size=(310, 200)))
    clock.step(frames=2)
    widths = [b.width for b in panel.tab_buttons]
    assert widths == pytest.approx([(310 - 2 * dp(5)) / 3] * 3)
    assert [b.font_size for b in make(ws).tab_buttons] == pytest.approx([16.2] * 3)


@pytest.mark.parametrize("names", [None, [], ()])
def test_panel_without_tabs(ws, names):
    panel = ws.CustomTabbedPanel(names)
    log = listen(panel)
    panel.select_tab(0)
    assert panel.tab_names == [] and panel.tab_buttons == [] and shown_child(panel) is None and log == []


def test_owner_hands_over_contents(ws):
    panel = make(ws)
    log = listen(panel)
    first, third = Widget(), Widget()
    panel.set_tab_content(0, first)
    assert shown_child(panel) is first
    panel.set_tab_content(2, third)
    assert shown_child(panel) is first and log == []
    panel.tab_buttons[2].dispatch("on_release")
    assert shown_child(panel) is third and log == [("clicked", 2, "Three")]
    panel.tab_buttons[2].dispatch("on_release")
    assert log == [("clicked", 2, "Three")] * 2


def test_first_visit_asks_the_owner(ws):
    panel = make(ws)
    log = listen(panel)
    content = Widget()
    panel.bind(on_tab_switch=lambda p, i, n: p.set_tab_content(i, content) if i == 1 else None)
    panel.tab_buttons[1].dispatch("on_release")
    assert shown_child(panel) is content and panel.tab_contents[1] is content
    assert log == [("switch", 1, "Two"), ("on_switch", 1, "Two")]
    panel.tab_buttons[2].dispatch("on_release")
    assert is_placeholder(shown_child(panel)) and log[-2:] == [("switch", 2, "Three"), ("on_switch", 2, "Three")]


@pytest.mark.parametrize("index, dispatch, stored, shows, events", [
    (5, True, None, "before", []),
    (-1, True, None, "before", []),
    (0, False, None, "before", []),
    (1, True, "content", "content", [("clicked", 1, "Two")]),
    (1, False, "content", "content", [("clicked", 1, "Two")]),
    (1, True, None, "placeholder", [("switch", 1, "Two"), ("on_switch", 1, "Two")]),
    (1, False, None, "placeholder", []),
])
def test_select_tab_outcomes(ws, index, dispatch, stored, shows, events):
    panel = make(ws)
    before = Widget()
    panel.set_tab_content(0, before)
    content = Widget()
    if stored:
        panel.set_tab_content(1, content)
    log = listen(panel)
    assert panel.select_tab(index, dispatch=dispatch) is None
    expected = {"before": before, "content": content}.get(shows)
    assert (shown_child(panel) is expected) if expected else is_placeholder(shown_child(panel))
    assert log == events
    assert panel.selected_tab_index == (index if shows != "before" else 0)


def test_without_caching_every_selection_asks_again(ws):
    panel = make(ws, cache_contents=False)
    log = listen(panel)
    panel.set_tab_content(0, Widget())
    panel.tab_buttons[0].dispatch("on_release")
    panel.tab_buttons[0].dispatch("on_release")
    assert is_placeholder(shown_child(panel)) and panel.tab_contents[0] is None
    assert [event[0] for event in log] == ["switch", "on_switch"] * 2


def test_out_of_range_contents_are_ignored(ws):
    panel = make(ws)
    panel.set_tab_content(3, Widget())
    panel.set_tab_content(-1, Widget())
    assert panel.tab_contents == [None] * 3 and is_placeholder(shown_child(panel))


@pytest.mark.parametrize("new_names, kept", [(["A", "B", "C"], True), (["A", "B"], False)])
def test_rebuilding_tabs(ws, new_names, kept):
    panel = make(ws)
    contents = [Widget(), Widget(), Widget()]
    for index, widget in enumerate(contents):
        panel.set_tab_content(index, widget)
    log = listen(panel)
    panel.tab_names = new_names
    panel.build_tabs()
    assert [b.text for b in panel.tab_buttons] == new_names
    assert panel.tab_contents == (contents if kept else [None] * len(new_names))
    assert log == ([("clicked", 0, "A")] if kept else [("switch", 0, "A"), ("on_switch", 0, "A")])


def test_tabs_need_both_button_colours(ws):
    with pytest.raises(TypeError, match="btn_bg_color and btn_text_color"):
        ws.CustomTabbedPanel(["One"], btn_bg_color=ACTIVE)
    panel = make(ws)
    panel.btn_text_color = None
    panel.tab_names = ["X"]
    with pytest.raises(TypeError):
        panel.build_tabs()
    assert len(panel.tab_buttons) == 3 and len(panel.tab_header_bar.children) == 3


def test_orientation_is_the_panel_s_own(ws):
    with pytest.raises(TypeError, match="multiple values for keyword argument 'orientation'"):
        ws.CustomTabbedPanel(orientation="horizontal")
    with pytest.raises(TypeError, match="multiple values for argument 'font_size'"):
        ws.CustomTabbedPanel([], 18, font_size=20)


def test_content_background(ws, clock, shown):
    panel = shown(make(ws, size_hint=(None, None), size=(300, 200), pos=(10, 10)))
    clock.step(frames=2)
    area = panel.content_area
    assert list(panel._bg_color.rgba) == [1, 1, 1, 1]
    assert tuple(panel._bg_rect.pos) == tuple(area.pos) and tuple(panel._bg_rect.size) == tuple(area.size)
    assert area.height == pytest.approx(200 - dp(30))
    panel.set_content_background_color((0.1, 0.1, 0.2, 1))
    assert list(panel._bg_color.rgba) == approx_colour([0.1, 0.1, 0.2, 1])
