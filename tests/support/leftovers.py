"""What a test leaves behind in the worker's Kivy, let go of once the test is over, so that its
widgets are freed with its garbage."""
import gc
import sys


def _cancel_running_animations():
    """A running animation keeps its widgets alive and moves them on in the next test's frames: a
    screen switch a test ends inside keeps its slide, and the slide its whole screen manager."""
    animation = sys.modules.get("kivy.animation")
    if animation is None:
        return
    animated = {entry["widget"].uid: entry["widget"] for running in animation.Animation._instances
                for entry in running._widgets.values() if isinstance(entry, dict)}
    for widget in animated.values():
        animation.Animation.cancel_all(widget)


def _run_waiting_canvas_updates():
    """The canvas rules' updates wait for a frame's Builder.sync, which the stepped clock's frames
    do not run; each waiting one keeps its rule's names, so none of a test's is left waiting."""
    builder = sys.modules.get("kivy.lang.builder")
    if builder is not None:
        builder.Builder.sync()


def _drop_metrics_bindings_of_freed_widgets():
    """A widget with sizes in dp or sp binds on the screen metrics (dpi, density, font scale), and
    Kivy keeps those bindings after the widget is freed until the metrics' observers are next
    walked: thousands a test."""
    metrics = sys.modules.get("kivy.metrics")
    if metrics is not None:
        for name in metrics.Metrics.properties():
            metrics.Metrics.get_property_observers(name)


def free_what_tests_left():
    """Frees the garbage of the tests run since the last call, with what Kivy still holds of it."""
    _cancel_running_animations()
    _run_waiting_canvas_updates()
    gc.collect()
    _drop_metrics_bindings_of_freed_widgets()
    gc.collect()
