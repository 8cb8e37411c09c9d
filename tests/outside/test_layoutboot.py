import pytest


@pytest.fixture
def mouse_setting(kivy_window):
    """Kivy's mouse input setting, reset to the plain mouse and restored after the test."""
    from kivy.config import Config
    saved = Config.get("input", "mouse")
    Config.set("input", "mouse", "mouse")
    yield lambda: Config.get("input", "mouse")
    Config.set("input", "mouse", saved)


@pytest.mark.parametrize("platform, expected", [
    ("linux", "mouse,multitouch_on_demand"),
    ("win", "mouse,multitouch_on_demand"),
    ("macosx", "mouse,multitouch_on_demand"),
    ("android", "mouse"),
    ("ios", "mouse"),
])
def test_apply_sets_the_mouse_input_on_desktop_only(mouse_setting, monkeypatch, platform, expected):
    import kivy.utils
    from QuorvCode import layoutboot
    monkeypatch.setattr(kivy.utils, "platform", platform)
    assert layoutboot.apply() is None
    assert mouse_setting() == expected
