"""The real time a test's UI thread leaves the other threads between two stepped frames.

Other threads note what they do here: a post to the UI thread (through the stepped clock), a
request or a socket frame at the stand-in servers. A gap between frames ends at its half when one
of them notes something, and a span of the clock in which nothing has happened for a while, and
no worker is running, is stepped without gaps."""
import threading
import time

# How long nothing may have happened before a span of the clock runs without gaps: longer than a
# loaded machine takes from a request or a frame to what it starts (a post, a reply, a worker).
QUIET_AFTER = 0.05

_woken = threading.Event()
_last_noted = time.monotonic()


def note():
    """Another thread did something a stepped frame may show: the gap in progress ends."""
    global _last_noted
    _last_noted = time.monotonic()
    _woken.set()


def wait(seconds):
    """Leaves the other threads `seconds` of real time, or half of it when one of them notes
    something meanwhile: however busy the workers are, the clock runs no more than twice as many
    frames a second as with whole gaps."""
    time.sleep(seconds / 2)
    _woken.wait(seconds / 2)
    _woken.clear()


def quiet():
    """True when nothing was noted for QUIET_AFTER and no worker of the toolkit or of the image
    loader is at work: the next frames can only show the clock's own events."""
    from support.kivy_env import image_loader_work
    from support.threads import background_calls
    return time.monotonic() - _last_noted >= QUIET_AFTER and not background_calls() and not image_loader_work()


def span_wait(seconds):
    """The gap between two frames of a span of the clock: none while quiet(), else wait(seconds)."""
    if not quiet():
        wait(seconds)
