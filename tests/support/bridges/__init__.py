"""Fakes of the mobile platform bridges, and the fixtures that put them in place.

on_android and on_ios make the imported main module believe it runs on that platform: they
set PLAT_FORM and the platform flags, install a fake `jnius` or `pyobjus` module whose
`autoclass` answers the classes below, and bind the module globals the start-up binds on
that platform (PythonActivity, NSUserDefaults). Each fake records what was asked of it.
"""
import sys
import types

import pytest

__all__ = ["AndroidBridge", "FakeActivity", "FakeIntent", "FakeUri", "FakeUserDefaults", "IosBridge", "on_android",
           "on_ios"]


class FakeUri:
    """android.net.Uri: a parsed address that gives its text back."""

    def __init__(self, text):
        self.text = text

    def toString(self):
        return self.text


class FakeIntent:
    """android.content.Intent: an action and the address it carries, if any."""
    ACTION_VIEW = "android.intent.action.VIEW"

    def __init__(self, action=None, data=None):
        self.action = action
        self.data = FakeUri(data) if isinstance(data, str) else data

    def getData(self):
        return self.data

    def setData(self, data):
        self.data = data


class FakeActivity:
    """The running activity: its current intent, the intents it was asked to start, and the
    smallest screen width of its configuration (a phone's by default)."""

    def __init__(self, intent=None, smallest_width_dp=400):
        self.intent = intent or FakeIntent()
        self.calls = []
        self.started = []
        self.smallest_width_dp = smallest_width_dp

    def getResources(self):
        configuration = types.SimpleNamespace(smallestScreenWidthDp=self.smallest_width_dp)
        return types.SimpleNamespace(getConfiguration=lambda: configuration)

    def getIntent(self):
        self.calls.append("getIntent")
        return self.intent

    def setIntent(self, intent):
        self.calls.append("setIntent")
        self.intent = intent

    def startActivity(self, intent):
        self.started.append(intent)


class AndroidBridge:
    """The Java bridge: autoclass over the classes the application asks for."""

    def __init__(self):
        self.activity = FakeActivity()
        self.locale_language = "en"
        self.python_activity = types.SimpleNamespace(mActivity=self.activity)
        self.broken = set()  # class names whose lookup raises, as a missing class would
        self.classes = {}  # further classes by name, e.g. an advertisement bridge

    def launched_by(self, link):
        """The activity's current intent carries `link` (None: no data)."""
        self.activity.intent = FakeIntent(data=link)

    def autoclass(self, name):
        if name in self.broken:
            raise RuntimeError(f"Java class {name} not found")
        locale = types.SimpleNamespace(getDefault=lambda: types.SimpleNamespace(getLanguage=lambda: self.locale_language))
        classes = {
            "org.kivy.android.PythonActivity": self.python_activity,
            "android.content.Intent": FakeIntent,
            "android.net.Uri": types.SimpleNamespace(parse=FakeUri),
            "java.util.Locale": locale,
            **self.classes,
        }
        return classes[name]


class FakeUserDefaults:
    """NSUserDefaults: standardUserDefaults() gives the one store of values by key."""

    def __init__(self, values=None):
        self.values = dict(values or {})
        self.synchronised = 0

    def standardUserDefaults(self):
        return self

    def objectForKey_(self, key):
        value = self.values.get(key)
        if isinstance(value, list):
            return types.SimpleNamespace(objectAtIndex_=lambda index: value[index])
        return value

    def setObject_forKey_(self, value, key):
        self.values[key] = value

    def removeObjectForKey_(self, key):
        self.values.pop(key, None)

    def synchronize(self):
        self.synchronised += 1
        return True


class IosBridge:
    """The Objective-C bridge: user defaults, and the application object that opens URLs."""

    def __init__(self):
        self.user_defaults = FakeUserDefaults()
        self.opened = []  # (url, options, completion handler) of each openURL call
        self.broken = set()

    def autoclass(self, name):
        if name in self.broken:
            raise RuntimeError(f"Objective-C class {name} not found")
        application = types.SimpleNamespace(
            openURL_options_completionHandler_=lambda url, options, handler: self.opened.append((url, options, handler)))
        classes = {
            "NSUserDefaults": self.user_defaults,
            "NSURL": types.SimpleNamespace(URLWithString_=lambda text: ("NSURL", text)),
            "UIApplication": types.SimpleNamespace(sharedApplication=lambda: application),
            "NSDictionary": types.SimpleNamespace(dictionary=lambda: {}),
        }
        return classes[name]


def _put_in_place(quorvan, monkeypatch, platform, bridge_module, bridge, name, value):
    """The module runs on `platform`, with `bridge` as the bridge module and `name` bound as
    the start-up binds it there."""
    monkeypatch.setattr(quorvan, "PLAT_FORM", platform)
    monkeypatch.setattr(quorvan, "IS_MOBILE", True)
    monkeypatch.setattr(quorvan, "IS_ANDROID", platform == "android")
    monkeypatch.setattr(quorvan, "IS_IOS", platform == "ios")
    monkeypatch.setitem(sys.modules, bridge_module, types.SimpleNamespace(autoclass=bridge.autoclass))
    monkeypatch.setattr(quorvan, name, value, raising=False)
    return bridge


@pytest.fixture
def on_android(quorvan, monkeypatch):
    bridge = AndroidBridge()
    return _put_in_place(quorvan, monkeypatch, "android", "jnius", bridge, "PythonActivity", bridge.python_activity)


@pytest.fixture
def on_ios(quorvan, monkeypatch):
    bridge = IosBridge()
    return _put_in_place(quorvan, monkeypatch, "ios", "pyobjus", bridge, "NSUserDefaults", bridge.user_defaults)
