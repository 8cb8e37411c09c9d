import gc
import os
import sys

import pytest

from support.display import headless_environment, stop_display

# Kivy reads its environment when first imported, so this runs before any test module loads.
headless_environment()

_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(_ROOT, "build", "pytest_modules"))

# Where no bytecode may be written next to the sources (PYTHONDONTWRITEBYTECODE), pytest would
# rewrite the assertions of every test module again in every worker, most of a worker's start:
# the compiled modules are kept under the build folder instead.
if sys.dont_write_bytecode:
    sys.pycache_prefix = os.path.join(_ROOT, "build", "pycache")
    sys.dont_write_bytecode = False

from support.bridges import on_android, on_ios  # noqa: E402,F401
from support.gameserver import game_server  # noqa: E402,F401
from support.http_standin import http_standin  # noqa: E402,F401
from support.kivy_env import (  # noqa: E402,F401
    clock, kivy_window, no_popup_outlives_its_test, on_window, package_fonts)
from support.leftovers import free_what_tests_left  # noqa: E402
from support.long_first import (  # noqa: E402,F401
    pytest_collection_modifyitems, pytest_configure_node, pytest_runtest_logreport, pytest_sessionfinish)
from support.signed_in import client_for  # noqa: E402,F401
from support.ui_thread_guard import widgets_change_on_the_ui_thread_only  # noqa: E402,F401
from support.userdata import user_home  # noqa: E402,F401


def pytest_unconfigure(config):
    stop_display()


# Every so many tests the objects frozen before are looked through again, so that what earlier
# tests left alive and has since become garbage (a picture whose animation the clock still runs,
# say) is freed.
_TESTS_BETWEEN_FULL_COLLECTIONS = 100
_tests_run = 0


@pytest.hookimpl(hookwrapper=True, trylast=True)
def pytest_runtest_protocol(item, nextitem):
    """After each test its garbage is collected and what outlives it is frozen: a worker keeps the
    objects of hundreds of tests, and every full collection would look through all of them again.
    This runs once the test's fixture values are let go of (after its teardown), and lets go of
    what Kivy keeps of the test's widgets (tests/support/leftovers.py), so that what is frozen is
    what the next tests can still use, not garbage that only the next full collection would
    free."""
    global _tests_run
    yield
    _tests_run += 1
    if _tests_run % _TESTS_BETWEEN_FULL_COLLECTIONS == 0:
        gc.unfreeze()
    free_what_tests_left()
    gc.freeze()
