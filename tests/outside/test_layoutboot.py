def test_apply_sets_desktop_mouse_input(kivy_window):
    from kivy.config import Config
    from QuorvCode import layoutboot
    assert layoutboot.apply() is None
    assert Config.get("input", "mouse") == "mouse,multitouch_on_demand"
