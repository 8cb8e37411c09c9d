"""Widgets change on the UI thread only: Kivy draws their canvases there, and a change made on
another thread while it draws corrupts its memory. Once Kivy's widgets are loaded, every
attribute set on a widget and every child added or removed off the UI thread (the main one) is
recorded, with where it was made; a test during which one was recorded fails."""
import threading
import traceback

import pytest

_UI_THREAD = threading.main_thread().ident
_seen = []
_installed = False


def _record(what):
    if len(_seen) >= 20:
        return
    stack = "".join(traceback.format_stack(limit=12)[:-2])
    _seen.append(f"{what} on thread {threading.current_thread().name!r}:\n{stack}")


def _install():
    global _installed
    from kivy.uix.widget import Widget
    set_attribute = Widget.__setattr__

    def checked_setattr(widget, name, value):
        if threading.get_ident() != _UI_THREAD:
            _record(f"{type(widget).__name__}.{name} set")
        set_attribute(widget, name, value)

    def checked(method_name):
        method = getattr(Widget, method_name)

        def call(widget, *args, **kwargs):
            if threading.get_ident() != _UI_THREAD:
                _record(f"{type(widget).__name__}.{method_name}()")
            return method(widget, *args, **kwargs)
        call.__name__ = method_name
        return call

    Widget.__setattr__ = checked_setattr
    for name in ("add_widget", "remove_widget", "clear_widgets"):
        setattr(Widget, name, checked(name))
    _installed = True


def _install_once_kivy_is_loaded():
    import sys
    if not _installed and "kivy.uix.widget" in sys.modules:
        _install()


@pytest.fixture(autouse=True)
def widgets_change_on_the_ui_thread_only():
    _install_once_kivy_is_loaded()
    _seen.clear()
    yield
    _install_once_kivy_is_loaded()
    seen = list(_seen)
    _seen.clear()
    if seen:
        pytest.fail(f"{len(seen)} widget change(s) off the UI thread; the first:\n{seen[0]}", pytrace=False)
