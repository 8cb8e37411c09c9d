import os
import sys

from support.display import headless_environment, stop_display

# Kivy reads its environment when first imported, so this runs before any test module loads.
headless_environment()

_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(_ROOT, "build", "pytest_modules"))

from support.bridges import on_android, on_ios  # noqa: E402,F401
from support.gameserver import game_server  # noqa: E402,F401
from support.http_standin import http_standin  # noqa: E402,F401
from support.kivy_env import clock, kivy_window, on_window, package_fonts  # noqa: E402,F401
from support.signed_in import client_for  # noqa: E402,F401
from support.userdata import user_home  # noqa: E402,F401


def pytest_unconfigure(config):
    stop_display()
