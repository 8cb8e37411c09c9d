"""Stand-ins and helpers of the round tests."""
import threading
import time
import types


SCREEN_OPERATIONS = [
    "clear_host_label", "clear_trick_display", "update_bottom_display", "update_hand_display",
    "update_trick_display", "update_trump_display", "update_host_label", "update_player_score",
    "update_score_display", "animate_pickup_bottom", "animate_assign_bottom",
]
MODULE_OPERATIONS = [
    "hideshow_assign_button", "open_records_popup", "update_records_popup", "open_warning_popup",
    "open_login_popup",
]


class Widget:
    def __init__(self, name, text="", disabled=False):
        self.name, self.text, self.disabled = name, text, disabled
        self.children = []

    def clear_widgets(self):
        self.children = []

    def add_widget(self, widget):
        self.children.append(widget)

    def remove_widget(self, widget):
        self.children.remove(widget)

    def __repr__(self):
        return f"<{self.name}>"


class Table:
    BUTTONS = ["login_button", "new_button", "help_button", "save_button", "load_button", "history_button",
               "play_button", "auto_play_button", "assign_button"]

    def __init__(self):
        self.calls = []
        self.messages = []
        self.root = types.SimpleNamespace()
        root = self.root
        for name in self.BUTTONS:
            setattr(root, name, Widget(name))
        root.message_label = MessageLabel(self.messages)
        root.calling_buttons = [Widget(f"calling_{i}", disabled=True) for i in range(6)]
        root.player_host_label = [Widget(f"host_label_{i}") for i in range(4)]
        root.bottom_card_box = Widget("bottom_card_box")
        root.level_up_img = Widget("level_up_img")
        root.title_up_img = Widget("title_up_img")

    def names(self):
        return [name for name, _ in self.calls]

    def count(self, name):
        return self.names().count(name)


class MessageLabel(Widget):
    """A message label that remembers every text it showed."""

    def __init__(self, shown):
        object.__setattr__(self, "shown", shown)
        super().__init__("message_label")
        shown.clear()

    def __setattr__(self, name, value):
        if name == "text":
            self.shown.append(value)
        object.__setattr__(self, name, value)


def wait_until(predicate, clock=None, timeout=20.0):
    """Steps the Kivy clock (when given) until predicate() holds."""
    deadline = time.monotonic() + timeout
    while not predicate():
        assert time.monotonic() < deadline, "condition not reached"
        if clock is not None:
            clock.step(0.05)
        time.sleep(0.002)


def run_in_thread(work):
    """Runs work() on a plain thread; returns (thread, outcome) with outcome['result'] or ['error']."""
    outcome = {}

    def target():
        try:
            outcome["result"] = work()
        except BaseException as error:
            outcome["error"] = error

    thread = threading.Thread(target=target, daemon=True)
    thread.start()
    return thread, outcome
