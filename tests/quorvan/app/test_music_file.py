"""The music file setting is kept relative to the asset base, so a moved install still
starts and plays."""
import json

REPORT = """
quorvan.save_params(quorvan.params)
report(music_file=str(quorvan.music_file), found=quorvan.must_find(quorvan.music_file),
       base=str(quorvan._BASE))
"""


def settings_file(run):
    return run.data_dir / "params.dat"


def test_the_first_start_stores_the_music_relative_to_the_assets(run_startup):
    run = run_startup(REPORT)
    assert run.returncode == 0, run.import_error
    assert json.loads(settings_file(run).read_text())["music_file"] == "bgmusic/bg_music.ogg"
    assert run["found"] == run["base"] + "/bgmusic/bg_music.ogg"


def test_an_absolute_path_under_the_assets_from_an_older_file_is_reduced(run_startup):
    first = run_startup.after_a_start(REPORT)
    stored = json.loads(settings_file(first).read_text())
    stored["music_file"] = first["base"] + "/bgmusic/bg_music.ogg"
    settings_file(first).write_text(json.dumps(stored))
    run = run_startup(REPORT)
    assert run.returncode == 0, run.import_error
    assert run["music_file"] == "bgmusic/bg_music.ogg"
    assert json.loads(settings_file(run).read_text())["music_file"] == "bgmusic/bg_music.ogg"


def test_a_path_outside_the_assets_stays_as_chosen(run_startup):
    first = run_startup.after_a_start(REPORT)
    stored = json.loads(settings_file(first).read_text())
    stored["music_file"] = "/home/someone/music/theme.ogg"
    settings_file(first).write_text(json.dumps(stored))
    run = run_startup("report(music_file=str(quorvan.music_file))")
    assert run.returncode == 0, run.import_error
    assert run["music_file"] == "/home/someone/music/theme.ogg"
