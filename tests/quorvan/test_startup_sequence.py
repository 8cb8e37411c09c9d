"""The first start-up steps, each scenario in a fresh interpreter: the toolkit's environment,
the audio driver, the log file and the version text."""
import pytest

# Serves "data/VERSION" from the file named by QUORV_TEST_VERSION_FILE; every other asset as usual.
VERSION_FROM_TEST_FILE = """
import os
from QuorvCode import resfinder
_real_must_find = resfinder.must_find
def _must_find(relpath):
    if str(relpath) == "data/VERSION":
        return _real_must_find(os.environ["QUORV_TEST_VERSION_FILE"])
    return _real_must_find(relpath)
resfinder.must_find = _must_find
"""


def test_toolkit_environment_replaces_inherited_values(run_startup):
    run = run_startup(
        "import os; report(env={k: os.environ[k] for k in ('KIVY_LOG_LEVEL', 'KIVY_NO_FILELOG',"
        " 'KIVY_NO_CONSOLELOG', 'KIVY_IMAGE')})",
        env={"KIVY_LOG_LEVEL": "trace", "KIVY_NO_FILELOG": "0", "KIVY_IMAGE": "pil"})
    assert run.returncode == 0, run.stderr
    assert run["env"] == {"KIVY_LOG_LEVEL": "warning", "KIVY_NO_FILELOG": "1", "KIVY_NO_CONSOLELOG": "1",
                          "KIVY_IMAGE": "sdl2"}


@pytest.mark.parametrize("driver, no_audio", [("dummy", True), ("Dummy", False), (None, False), ("pulse", False)])
def test_only_the_exact_dummy_audio_driver_means_no_sound(run_startup, driver, no_audio):
    run = run_startup("report(sdl=quorvan.sdl_audio, no_audio=quorvan.NO_AUDIO_DRIVER)",
                      env={"SDL_AUDIODRIVER": driver})
    assert run.returncode == 0, run.stderr
    assert run.reports["sdl"] == driver
    assert run["no_audio"] is no_audio


def test_each_start_empties_the_log_and_begins_it_with_the_marker(run_startup):
    first = run_startup.after_a_start("quorvan.logger.info('a line of the first run')")
    assert first.returncode == 0, first.stderr
    assert "a line of the first run" in first.log
    second = run_startup()
    lines = second.log.splitlines()
    assert lines[0] == "--- Starting the game GUI ---"
    assert "a line of the first run" not in second.log
    assert "logging initialized -> " not in second.log  # written before the marker, so gone with it
    assert any(line.endswith("==== Quorvan v1.1 starting... ====") for line in lines)
    assert any(line.endswith("==== Platform: linux ====") for line in lines)
    assert any(line.endswith("==== Device type: desktop, Mobile: False, Scale factor: 0.5 ====") for line in lines)


def test_banner_lines_go_through_the_root_logger_and_later_lines_through_quorvan(run_startup):
    run = run_startup()
    lines = run.log.splitlines()
    banner = next(line for line in lines if "starting... ====" in line)
    providers = next(line for line in lines if "==== Audio providers: " in line)
    assert "| root |" in banner
    assert "| quorvan |" in providers


@pytest.mark.parametrize("content, version", [
    ("1.4.2\n", "1.4.2"),
    ("  2.0 \r\n\n", "2.0"),
    ("", ""),
])
def test_version_text_is_the_stripped_file_content(run_startup, tmp_path, content, version):
    version_file = tmp_path / "VERSION"
    version_file.write_text(content, encoding="utf-8")
    run = run_startup("report(version=quorvan.APP_VERSION)", before_import=VERSION_FROM_TEST_FILE,
                      env={"QUORV_TEST_VERSION_FILE": str(version_file)})
    assert run.returncode == 0, run.stderr
    assert run["version"] == version
    assert f"==== Quorvan v{version} starting... ====" in run.log


def test_a_version_path_that_is_no_regular_file_keeps_the_default(run_startup, tmp_path):
    run = run_startup("report(version=quorvan.APP_VERSION)", before_import=VERSION_FROM_TEST_FILE,
                      env={"QUORV_TEST_VERSION_FILE": str(tmp_path)})
    assert run.returncode == 0, run.stderr
    assert run["version"] == "1.1"


def test_a_missing_version_asset_fails_the_import(run_startup, tmp_path):
    run = run_startup(before_import=VERSION_FROM_TEST_FILE,
                      env={"QUORV_TEST_VERSION_FILE": str(tmp_path / "no-such-file")})
    assert run.returncode != 0
    assert "FileNotFoundError: Asset not found: " in run.import_error


def test_importing_runs_no_application_and_writes_no_exit_banner(run_startup):
    run = run_startup("report(running=__import__('kivy.app').app.App.get_running_app() is not None)")
    assert run.returncode == 0, run.stderr
    assert run["running"] is False
    assert "Starting Tablora" not in run.log and "Tablora has exited" not in run.log
