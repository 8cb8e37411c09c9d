"""The splash screen: the site link, the animated logo and the reachability line."""
import pytest

OFFLINE_ENG = "Cannot connect to server. \nPlay in offline mode."


def frame_children(splash):
    [layout] = splash.children
    [frame] = layout.children
    return list(reversed(frame.children))  # in the order they were added


@pytest.mark.parametrize("connected, language, text", [
    (True, "ENG", "Connected to server, loading the game..."),
    (True, "CHN", "顺利连接到服务器，加载游戏。。。"),
    (False, "ENG", OFFLINE_ENG),
    (False, "CHN", "没法连接到服务器。\n离线模式下有些功能不可用。"),
    (False, "FRA", OFFLINE_ENG),
])
def test_the_status_line_tells_the_reachability_of_load_time(quorvan, monkeypatch, connected, language, text):
    monkeypatch.setattr(quorvan, "isConnected", connected)
    monkeypatch.setattr(quorvan, "language", language)
    splash = quorvan.SplashScreen(name="splash")
    link, logo, status = frame_children(splash)
    assert status.text == text
    assert splash.name == "splash"


def test_the_widget_tree(quorvan):
    splash = quorvan.SplashScreen(name="splash")
    [layout] = splash.children
    assert isinstance(layout, quorvan.ColoredBoxLayout) and layout.orientation == "vertical"
    assert list(layout.bg_color) == pytest.approx([0.26, 0.32, 0.51, 0.8])
    link, logo, status = frame_children(splash)
    assert isinstance(link, quorvan.HyperlinkLabel) and list(link.link_color) == [1, 0.4, 0, 1]
    assert logo is splash.logo_splash
    assert logo.source == quorvan.must_find(quorvan.img_path / "icon_l.zip") and logo.fit_mode == "contain"
    assert tuple(logo.size) == (quorvan.dp(200), quorvan.dp(200))
    assert [w.pos_hint["center_y"] for w in (link, logo, status)] == [0.8, 0.5, 0.2]
    assert status.font_size == quorvan.FONT_SIZE * 2


def test_the_link_label_shows_the_site_address_as_configured(quorvan, monkeypatch):
    calls = []
    monkeypatch.setattr(quorvan.HyperlinkLabel, "set_link_text",
                        lambda self, text, url, display_text=None: calls.append((text, url)), raising=False)
    monkeypatch.setattr(quorvan, "SITE_BASE_URL", "https://play.example.org")
    quorvan.SplashScreen(name="splash")
    assert calls == [("https://play.example.org", "https://play.example.org")]
