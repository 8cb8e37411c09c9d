import os
import sys
from pathlib import Path

import platformdirs
import pytest


def names_in(folder):
    return sorted(os.listdir(folder))



def test_first_call_settles_the_directory_for_the_whole_run(savedata, user_home):
    first = savedata.ensure_dir("Quorvan")
    assert isinstance(first, Path)
    assert first == Path(platformdirs.user_data_dir("Quorvan", "Ostrelle")) == user_home / ".local/share/Quorvan"
    assert first.is_dir()
    first.rmdir()
    assert savedata.ensure_dir() == first
    assert savedata.ensure_dir("Other") == first
    assert savedata._SAVEDIR == first
    assert not first.exists(), "later calls must not create anything"


def test_path_functions_name_the_five_files(data_dir, savedata):
    assert savedata.params_path() == data_dir / "params.dat"
    assert savedata.game_state_path() == data_dir / "game_state_save.dat"
    assert savedata.player_record_path() == data_dir / ".player_records.dat"
    assert savedata.log_file_path() == data_dir / "logfile.log"
    assert savedata.meta_data_path() == data_dir / "install_meta.dat"
    assert names_in(data_dir) == []


@pytest.mark.parametrize("name", ["params_path", "game_state_path", "player_record_path", "log_file_path",
                                  "meta_data_path"])
def test_path_functions_before_ensure_dir_raise_type_error(savedata, name):
    with pytest.raises(TypeError):
        getattr(savedata, name)()


class RunningApp:
    def __init__(self, user_data_dir):
        self.user_data_dir = user_data_dir


def _no_running_app():
    return None


def _broken_running_app():
    raise RuntimeError("no window")


# (platform, app name, environment, running app, expected directory with HOME as "~")
PLATFORM_CASES = [
    ("android", "Quorvan", {}, None, "~/.quorvan"),
    ("android", "Quorvan", {"ANDROID_PRIVATE": ""}, None, "~/.quorvan"),
    ("android", "Quorvan", {"ANDROID_PRIVATE": "/data/user/0/org.q/files"}, None, "/data/user/0/org.q/files/.quorvan"),
    ("android", None, {}, None, "~/.ostrelle"),
    ("ios", "Quorvan", {}, _no_running_app, "~/Library/Application Support/quorvan"),
    ("ios", "Quorvan", {}, lambda: RunningApp(""), "~/Library/Application Support/quorvan"),
    ("ios", "Quorvan", {}, lambda: RunningApp(None), "~/Library/Application Support/quorvan"),
    ("ios", "Quorvan", {}, _broken_running_app, "~/Library/Application Support/quorvan"),
    ("ios", "Quorvan", {}, lambda: RunningApp("/var/mobile/Documents/quorvan"), "/var/mobile/Documents/quorvan"),
    ("ios", None, {}, _no_running_app, "~/Library/Application Support/ostrelle"),
    ("linux", None, {}, None, "~/.local/share/Ostrelle"),
    ("macosx", "Quorvan", {}, None, "~/.local/share/Quorvan"),  # platformdirs decides by the host
]


@pytest.mark.parametrize("platform, app_name, environment, running_app, expected", PLATFORM_CASES)
def test_directory_per_platform(savedata, user_home, monkeypatch, platform, app_name, environment, running_app,
                                expected):
    monkeypatch.setattr(savedata, "platform", platform)
    monkeypatch.delenv("ANDROID_PRIVATE", raising=False)
    for key, value in environment.items():
        monkeypatch.setenv(key, value)
    if running_app is not None:
        from kivy.app import App
        monkeypatch.setattr(App, "get_running_app", staticmethod(running_app))
    result = savedata.user_base_dir(app_name)
    assert isinstance(result, Path)
    assert result == Path(expected.replace("~", str(user_home)))
    assert names_in(user_home) == [], "user_base_dir creates nothing"


@pytest.mark.parametrize("home", [None, ""])
def test_without_home_or_platformdirs_the_folder_is_in_the_working_directory(savedata, monkeypatch, tmp_path, home):
    monkeypatch.chdir(tmp_path)
    if home is None:
        monkeypatch.delenv("HOME")
    else:
        monkeypatch.setenv("HOME", home)
    monkeypatch.setitem(sys.modules, "platformdirs", None)  # the import fails
    assert savedata.ensure_dir("Quorvan") == Path(".quorvan")
    assert (tmp_path / ".quorvan").is_dir()


def test_platformdirs_failure_falls_back_to_hidden_home_folder(savedata, user_home, monkeypatch):
    def broken(*args, **kwargs):
        raise OSError("no data dir")
    monkeypatch.setattr(platformdirs, "user_data_dir", broken)
    assert savedata.user_base_dir("Quorvan") == user_home / ".quorvan"


def test_failed_creation_is_reported_once_then_every_save_fails(savedata, user_home, monkeypatch):
    blocker = user_home / "blocker"
    blocker.write_text("a file in the way")
    monkeypatch.setattr(savedata, "platform", "android")
    monkeypatch.setenv("ANDROID_PRIVATE", str(blocker))
    with pytest.raises(NotADirectoryError) as raised:
        savedata.ensure_dir("Quorvan")
    assert raised.value.filename == str(blocker / ".quorvan")
    # The choice is kept: no second attempt, no other directory.
    assert savedata.ensure_dir("Quorvan") == blocker / ".quorvan"
    with pytest.raises(NotADirectoryError):
        savedata.save_install_meta({"id": 1})
    sentinel = {"default": True}
    assert savedata.load_install_meta(sentinel) is sentinel
    assert blocker.read_text() == "a file in the way"
    assert names_in(user_home) == ["blocker"]
