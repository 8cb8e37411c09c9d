"""A private Xvfb display for the test session, and the environment Kivy reads at import."""
import atexit
import os
import shutil
import subprocess
import tempfile

_xvfb = None


def headless_environment(screen="1280x800"):
    """Set the variables Kivy reads when it is first imported; start Xvfb of `screen` pixels if there
    is no display."""
    global _xvfb
    kivy_home = tempfile.mkdtemp(prefix="quorv-kivy-home-")
    atexit.register(shutil.rmtree, kivy_home, ignore_errors=True)
    os.environ.update({
        "KIVY_NO_ARGS": "1",
        "KIVY_NO_CONSOLELOG": "1",
        "KIVY_NO_FILELOG": "1",
        "KIVY_HOME": kivy_home,
        "SDL_AUDIODRIVER": "dummy",
        "LIBGL_ALWAYS_SOFTWARE": "1",
    })
    if _xvfb is not None or (os.environ.get("DISPLAY") and not _inherited_test_display()):
        return
    if shutil.which("Xvfb") is None:
        raise RuntimeError("Xvfb is not installed; run `make test`, which installs it")
    read_fd, write_fd = os.pipe()
    _xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", screen + "x24", "-nolisten", "tcp"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as pipe:
        display = pipe.readline().strip()
    if not display:
        raise RuntimeError("Xvfb did not report a display number")
    os.environ["DISPLAY"] = ":" + display
    os.environ["QUORV_TEST_XVFB_OF"] = os.environ.get("PYTEST_XDIST_WORKER", "")


def _inherited_test_display():
    """True in a pytest-xdist worker that inherited the Xvfb its controller started: each worker starts
    its own, so no two workers draw on one screen (a worker's child processes share the worker's)."""
    worker = os.environ.get("PYTEST_XDIST_WORKER")
    return bool(worker) and os.environ.get("QUORV_TEST_XVFB_OF") not in (None, worker)


def stop_display():
    global _xvfb
    if _xvfb is not None:
        _xvfb.terminate()
        _xvfb.wait(timeout=10)
        _xvfb = None
