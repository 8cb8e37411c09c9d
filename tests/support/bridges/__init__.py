"""Fakes of the mobile platform bridges, and the fixtures that put them in place.

on_android and on_ios make the imported main module believe it runs on that platform: they
set PLAT_FORM and the platform flags, install the fake bridge modules (`jnius` and the
toolkit's `android.activity`, or `pyobjus` with its `dylib_manager`) whose `autoclass`
answers the classes below, and bind the module globals the start-up binds on that platform
(autoclass, PythonActivity, NSUserDefaults). Each fake records what was asked of it.
"""
import sys
import threading
import types

import pytest

__all__ = ["AndroidBridge", "AppleSignInBridge", "BrokenUri", "FakeActivity", "FakeIntent", "FakeUri",
           "FakeUserDefaults", "IosBridge", "NativeString", "on_android", "on_ios"]


class FakeUri:
    """android.net.Uri: a parsed address that gives its text back."""

    def __init__(self, text):
        self.text = text

    def toString(self):
        return self.text


class BrokenUri:
    """An intent's data that cannot be read."""

    def toString(self):
        raise RuntimeError("java.lang.IllegalStateException")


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
    """The Java bridge: autoclass over the classes the application asks for, and the
    toolkit's `android.activity`, whose new-intent callbacks the host calls on a thread of
    its own (deliver)."""

    def __init__(self):
        self.activity = FakeActivity()
        self.locale_language = "en"
        self.python_activity = types.SimpleNamespace(mActivity=self.activity)
        self.broken = set()  # class names whose lookup raises, as a missing class would
        self.classes = {}  # further classes by name, e.g. an advertisement bridge
        self.new_intent_callbacks = []
        self.activity_module = types.ModuleType("android.activity")
        self.activity_module.bind = lambda on_new_intent=None: self.new_intent_callbacks.append(on_new_intent)

    def modules(self):
        """The bridge modules by their import names."""
        package = types.ModuleType("android")
        package.activity = self.activity_module
        return {"jnius": types.SimpleNamespace(autoclass=self.autoclass), "android": package,
                "android.activity": self.activity_module}

    def launched_by(self, link):
        """The activity's current intent carries `link` (None: no data)."""
        self.activity.intent = FakeIntent(data=link)

    def deliver(self, intent):
        """A new intent (or an address) reaches every registered callback on the host's thread."""
        if not isinstance(intent, FakeIntent):
            intent = FakeIntent(data=intent)
        errors = []

        def run():
            try:
                for callback in self.new_intent_callbacks:
                    callback(intent)
            except BaseException as error:  # raised again on the test's thread
                errors.append(error)
        thread = threading.Thread(target=run, name="android-new-intent")
        thread.start()
        thread.join(10)
        if errors:
            raise errors[0]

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


class NativeString:
    """An NSString as pyobjus hands it over."""

    def __init__(self, text):
        self.text = text

    def UTF8String(self):
        return self.text.encode("utf-8")


class FakeUserDefaults:
    """NSUserDefaults: standardUserDefaults() gives the one store of values by key; `calls`
    lists the string reads, removals and synchronisations in order."""

    def __init__(self, values=None):
        self.values = dict(values or {})
        self.synchronised = 0
        self.calls = []

    def standardUserDefaults(self):
        return self

    def objectForKey_(self, key):
        value = self.values.get(key)
        if isinstance(value, list):
            return types.SimpleNamespace(objectAtIndex_=lambda index: value[index])
        return value

    def setObject_forKey_(self, value, key):
        self.values[key] = value

    def stringForKey_(self, key):
        self.calls.append(("stringForKey_", key))
        value = self.values.get(key)
        return NativeString(value) if isinstance(value, str) else value

    def removeObjectForKey_(self, key):
        self.calls.append(("removeObjectForKey_", key))
        self.values.pop(key, None)

    def synchronize(self):
        self.calls.append(("synchronize", None))
        self.synchronised += 1
        return True


class AppleSignInBridge:
    """The native QuorvanAppleSignInIOS. `answer` is what the native sign-in does when
    started: ("success", JSON text), ("error", message), ("raise", error), or None (no
    answer yet). It answers by calling the class `oauth_class` back by name, from a thread of
    its own."""

    def __init__(self, oauth_class=None):
        self.oauth_class = oauth_class
        self.answer = None
        self.starts = 0
        self.answer_threads = []

    def signInWithApple(self):
        self.starts += 1
        if self.answer is None:
            return
        kind, value = self.answer
        if kind == "raise":
            raise value
        entry = {"success": "on_apple_signin_success", "error": "on_apple_signin_error"}[kind]
        thread = threading.Thread(target=getattr(self.oauth_class, entry), args=(value,), name="apple-native")
        self.answer_threads.append(thread)
        thread.start()

    def wait(self):
        for thread in self.answer_threads:
            thread.join(10)


class IosBridge:
    """The Objective-C bridge: user defaults, the application object that opens URLs, the
    framework loader of `pyobjus.dylib_manager` and the native Apple sign-in class."""

    def __init__(self, apple_oauth_class=None):
        self.user_defaults = FakeUserDefaults()
        self.opened = []  # (url, options, completion handler) of each openURL call
        self.broken = set()
        self.frameworks = []  # paths given to load_framework
        self.apple = AppleSignInBridge(apple_oauth_class)

    def modules(self):
        dylib_manager = types.SimpleNamespace(load_framework=self.frameworks.append)
        return {"pyobjus": types.SimpleNamespace(autoclass=self.autoclass, dylib_manager=dylib_manager),
                "pyobjus.dylib_manager": dylib_manager}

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
            "QuorvanAppleSignInIOS": self.apple,
        }
        return classes[name]


def _put_in_place(quorvan, monkeypatch, platform, bridge, name, value):
    """The module runs on `platform`, with the bridge's modules installed and `autoclass` and
    `name` bound as the start-up binds them there."""
    monkeypatch.setattr(quorvan, "PLAT_FORM", platform)
    monkeypatch.setattr(quorvan, "IS_MOBILE", True)
    monkeypatch.setattr(quorvan, "IS_ANDROID", platform == "android")
    monkeypatch.setattr(quorvan, "IS_IOS", platform == "ios")
    for module_name, module in bridge.modules().items():
        monkeypatch.setitem(sys.modules, module_name, module)
    monkeypatch.setattr(quorvan, "autoclass", bridge.autoclass, raising=False)
    monkeypatch.setattr(quorvan, name, value, raising=False)
    return bridge


@pytest.fixture
def on_android(quorvan, monkeypatch):
    bridge = AndroidBridge()
    return _put_in_place(quorvan, monkeypatch, "android", bridge, "PythonActivity", bridge.python_activity)


@pytest.fixture
def on_ios(quorvan, monkeypatch):
    bridge = IosBridge(quorvan.IOSMobileOAuth)
    return _put_in_place(quorvan, monkeypatch, "ios", bridge, "NSUserDefaults", bridge.user_defaults)
