"""Window profiles the table screens are checked and rendered at, each in a fresh interpreter.

    before_kivy(name)            before Kivy is imported: window size and pixel density
    apply_profile(quorvan, name) after the module is imported: the device type and the sizes
                                 the window's resize handler derives from the window

"800x600" is the window the game opens on a desktop. "phone" is a 720x1600 portrait phone at
density 2, "phone_landscape" the same phone turned: the device profile "phone" with its card
height of 0.8, as a phone's start-up sets it.
"""
import os

PROFILES = {
    "800x600": {"size": (800, 600), "density": 1, "device": "desktop"},
    "1280x720": {"size": (1280, 720), "density": 1, "device": "desktop"},
    "1920x1080": {"size": (1920, 1080), "density": 1, "device": "desktop"},
    "phone": {"size": (720, 1600), "density": 2, "device": "phone"},
    "phone_landscape": {"size": (1600, 720), "density": 2, "device": "phone"},
}


def before_kivy(name):
    profile = PROFILES[name]
    os.environ["KIVY_METRICS_DENSITY"] = str(profile["density"])
    from kivy.config import Config
    width, height = profile["size"]
    Config.set("graphics", "width", str(width))
    Config.set("graphics", "height", str(height))


def apply_profile(quorvan, name):
    profile = PROFILES[name]
    if profile["device"] == "phone" and quorvan.DEVICE_TYPE != "phone":
        quorvan.DEVICE_TYPE = "phone"
        quorvan.CARD_HEIGHT = quorvan.CARD_HEIGHT * 0.8
    assert tuple(quorvan.Window.size) == profile["size"], quorvan.Window.size
    quorvan.on_window_resize()
