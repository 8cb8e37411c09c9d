"""A fake of the iOS side as the main module reaches it through pyobjus: the standard user
defaults (values handed out as native strings), the framework loader, and the native Apple
sign-in class, which answers from a thread of its own as the native side may."""
import threading
import types


class NativeString:
    """An NSString as pyobjus hands it over."""

    def __init__(self, text):
        self.text = text

    def UTF8String(self):
        return self.text.encode("utf-8")


class UserDefaults:
    def __init__(self):
        self.values = {}
        self.calls = []  # (operation, key) in order

    def stringForKey_(self, key):
        self.calls.append(("stringForKey_", key))
        value = self.values.get(key)
        return None if value is None else NativeString(value)

    def removeObjectForKey_(self, key):
        self.calls.append(("removeObjectForKey_", key))
        self.values.pop(key, None)

    def synchronize(self):
        self.calls.append(("synchronize", None))
        return True


class AppleSignInBridge:
    """QuorvanAppleSignInIOS. `answer` is what the native sign-in does when started:
    ("success", json text), ("error", message), ("raise", error) or None (no answer yet)."""

    def __init__(self, oauth_class):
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
        self.answer_later(kind, value)

    def answer_later(self, kind, value):
        """The native side calls the class back by name, from its own thread."""
        entry = {"success": "on_apple_signin_success", "error": "on_apple_signin_error"}[kind]
        thread = threading.Thread(target=getattr(self.oauth_class, entry), args=(value,), name="apple-native")
        self.answer_threads.append(thread)
        thread.start()

    def wait(self):
        for thread in self.answer_threads:
            thread.join(10)


class IosHost:
    """pyobjus (autoclass, dylib_manager) over the fakes above."""

    def __init__(self, oauth_class):
        self.defaults = UserDefaults()
        self.NSUserDefaults = types.SimpleNamespace(standardUserDefaults=lambda: self.defaults)
        self.apple = AppleSignInBridge(oauth_class)
        self.bridge_missing = False
        self.frameworks = []
        self.pyobjus = types.ModuleType("pyobjus")
        self.pyobjus.autoclass = self.autoclass
        self.dylib_manager = types.ModuleType("pyobjus.dylib_manager")
        self.dylib_manager.load_framework = self.frameworks.append
        self.pyobjus.dylib_manager = self.dylib_manager

    def autoclass(self, name):
        if name == "NSUserDefaults":
            return self.NSUserDefaults
        if name == "QuorvanAppleSignInIOS" and not self.bridge_missing:
            return self.apple
        raise ValueError(f"Unable to find class {name}")
