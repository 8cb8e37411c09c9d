import pytest

from QuorvCode import savedata as savedata_module


@pytest.fixture
def savedata(user_home, monkeypatch):
    """The module as at process start: no directory chosen yet, a desktop platform."""
    monkeypatch.setattr(savedata_module, "_SAVEDIR", None)
    monkeypatch.setattr(savedata_module, "platform", "linux")
    return savedata_module


@pytest.fixture
def data_dir(savedata):
    """The data directory settled as the application core settles it at start-up."""
    return savedata.ensure_dir("Quorvan")

