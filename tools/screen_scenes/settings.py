"""The settings popup with its avatar popup and music chooser, the trick history popup, and the
table under the "Light" main theme and the "Night" button theme, each scene then back to the themes
the render started in."""
from screen_scenes import Scene
from support.kivy_env import drain_image_loader
from screen_scenes.table import mid_round


def settings_popup(quorvan):
    quorvan.open_settings_popup(None)


def open_settings(quorvan):
    """The settings popup, once it is open: it is built at once and opens two frames later."""
    from kivy.clock import Clock
    from kivy.core.window import Window
    from kivy.uix.popup import Popup
    quorvan.open_settings_popup(None)
    for _ in range(100):
        if isinstance(Window.children[0], Popup):
            return Window.children[0]
        Clock.tick()
    raise RuntimeError("the settings popup did not open")


def avatar_popup(quorvan):
    settings = open_settings(quorvan)
    [seats] = [w for w in settings.walk() if isinstance(w, quorvan.StyledSpinner) and len(w.values) == 4]
    seats.text = seats.values[0]
    drain_image_loader(60)  # the grid's animated avatars load one by one


_audio = {}


def music_chooser(quorvan):
    _audio["NO_AUDIO_DRIVER"] = quorvan.NO_AUDIO_DRIVER
    quorvan.NO_AUDIO_DRIVER = False  # the button is disabled without an audio device
    settings = open_settings(quorvan)
    [music] = [w for w in settings.walk() if isinstance(w, quorvan.RoundedButtonImg) and w.text in ("Music", "选择音乐")]
    music.dispatch("on_release")


def audio_back(quorvan):
    quorvan.NO_AUDIO_DRIVER = _audio.pop("NO_AUDIO_DRIVER")


def _some_tricks(quorvan, count):
    S = "♠"
    quorvan.trick_history[:] = [[(seat, [("5", S)]) for seat in range(4)] for _ in range(count)]
    quorvan.NUM_TRICKS_TO_SHOW = 20


def trick_history_count(quorvan):
    _some_tricks(quorvan, 13)
    quorvan.show_trick_history(None)


def trick_history_message(quorvan):
    quorvan.trick_history[:] = []
    quorvan.show_trick_history(None)


def _backgrounds(quorvan):
    """The driver's themed background stands in for the running application's."""
    from kivy.core.window import Window
    return [widget for child in Window.children for widget in (child, *child.children)
            if isinstance(widget, quorvan.AppBackground)]


def _switch_themes(quorvan, main_theme, button_theme):
    quorvan.on_theme_main_selected(None, main_theme)
    quorvan.on_theme_selected(None, button_theme)
    for background in _backgrounds(quorvan):
        background.set_theme(main_theme)


_started = {}  # the themes the render started in, which later scenes are drawn in


def _themed(main_theme, button_theme):
    def show(quorvan):
        _started.setdefault("themes", (quorvan.theme_main, quorvan.background_theme))
        mid_round(quorvan)
        _switch_themes(quorvan, main_theme, button_theme)
    return show


def back_to_started_themes(quorvan):
    _switch_themes(quorvan, *_started.get("themes", (quorvan.theme_main, quorvan.background_theme)))
    quorvan.trick_history[:] = []


SCENES = [
    Scene("settings_popup", settings_popup),
    Scene("settings_avatar_popup", avatar_popup),
    Scene("settings_music_chooser", music_chooser, after=audio_back),
    Scene("trick_history_popup", trick_history_count, after=back_to_started_themes),
    Scene("trick_history_message", trick_history_message),
    Scene("table_light", _themed("Light", "Default"), after=back_to_started_themes),
    Scene("table_night", _themed("Dark", "Night"), after=back_to_started_themes),
    Scene("table_light_night", _themed("Light", "Night"), after=back_to_started_themes),
]
