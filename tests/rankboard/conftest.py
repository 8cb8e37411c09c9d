"""The leaderboard module, loaded under the test display."""
import pytest


@pytest.fixture
def rb(kivy_window, package_fonts):
    from QuorvCode import rankboard
    return rankboard
