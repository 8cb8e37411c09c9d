"""A fake of the Android host as the main module reaches it through pyjnius and the toolkit's
`android.activity`: the running activity with its intent, intents with data addresses, and
the new-intent registration, which delivers on a thread of its own as the host does."""
import threading
import types


class Uri:
    def __init__(self, text):
        self.text = text

    def toString(self):
        return self.text


class BrokenUri:
    """An intent's data that cannot be read."""

    def toString(self):
        raise RuntimeError("java.lang.IllegalStateException")


class Intent:
    def __init__(self, data=None):
        self.data = Uri(data) if isinstance(data, str) else data

    def getData(self):
        return self.data

    def setData(self, data):
        self.data = data


class Activity:
    def __init__(self, intent=None):
        self.intent = intent or Intent()

    def getIntent(self):
        return self.intent

    def setIntent(self, intent):
        self.intent = intent


class AndroidHost:
    """The activity (PythonActivity.mActivity) and the module `android.activity`."""

    def __init__(self):
        self.activity = Activity()
        self.PythonActivity = types.SimpleNamespace(mActivity=self.activity)
        self.new_intent_callbacks = []
        self.package = types.ModuleType("android")
        self.activity_module = types.ModuleType("android.activity")
        self.activity_module.bind = self._bind
        self.package.activity = self.activity_module

    def _bind(self, on_new_intent=None):
        self.new_intent_callbacks.append(on_new_intent)

    def launch_with(self, address):
        """The intent that started the activity carries `address` (None: started from the launcher)."""
        self.activity.intent = Intent(address)

    def deliver(self, intent):
        """A new intent reaches every registered callback, on the host's own thread."""
        if isinstance(intent, str):
            intent = Intent(intent)
        errors = []

        def run():
            try:
                for callback in self.new_intent_callbacks:
                    callback(intent)
            except BaseException as error:  # reported on the test's thread
                errors.append(error)
        thread = threading.Thread(target=run, name="android-new-intent")
        thread.start()
        thread.join(10)
        if errors:
            raise errors[0]
