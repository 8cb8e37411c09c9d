"""The local settings `params` at start-up: first run, stored records, repairs."""
import json

import pytest

from quorvan.table_opening import open_table_code

REPORT_SETTINGS = """
report(params=quorvan.params, theme_main=quorvan.theme_main, background_theme=quorvan.background_theme,
       button_color=quorvan.button_color, bn_text_color=quorvan.bn_text_color,
       window_text_color=quorvan.window_text_color, input_bg_color=quorvan.input_bg_color,
       avatar_files=quorvan.avatar_files, first_run=quorvan.IS_FIRST_TIME_RUN, language=quorvan.language,
       preferred=quorvan.preferred_language, music_file=str(quorvan.music_file),
       music_file_type=type(quorvan.params["music_file"]).__name__)
"""

DEFAULT_AVATARS = ["avatar_47.zip", "avatar_22.zip", "avatar_48.zip", "avatar_26.zip"]


def without_music_file(record):
    return {key: value for key, value in record.items() if key != "music_file"}


def params_file(run):
    return run.data_dir / "params.dat"


def start_with(run_startup, stored, raw=False):
    """A start after one whose settings file was replaced by `stored` (a record, or raw text)."""
    first = run_startup.after_a_start()
    assert first.returncode == 0, first.import_error
    params_file(first).write_text(stored if raw else json.dumps(stored), encoding="utf-8")
    run = run_startup(REPORT_SETTINGS)
    assert run.returncode == 0, run.import_error
    return run


def stored_record(**changes):
    record = {"first_time_run": False, "language": "ENG", "theme_main": "Dark", "background_theme": "Default",
              "avatar_files": list(DEFAULT_AVATARS), "nickname": "Ann", "music_file": "/music/x.ogg",
              "music_on": True, "sound_effect_on": False}
    record.update(changes)
    return record


def test_first_run_writes_the_defaults(run_startup):
    run = run_startup(REPORT_SETTINGS)
    assert run.returncode == 0, run.import_error
    stored = json.loads(params_file(run).read_text(encoding="utf-8"))
    assert list(stored) == ["first_time_run", "language", "theme_main", "background_theme", "avatar_files",
                            "nickname", "music_file", "music_on", "sound_effect_on"]
    assert stored["music_file"].endswith("bgmusic/bg_music.ogg")
    assert {k: v for k, v in stored.items() if k != "music_file"} == {
        "first_time_run": True, "language": "ENG", "theme_main": "Dark", "background_theme": "Default",
        "avatar_files": DEFAULT_AVATARS, "nickname": "Player", "music_on": False, "sound_effect_on": True}
    assert run["first_run"] is True and run["language"] == "ENG" and run["preferred"] == "en"
    assert run["button_color"] == [0.26, 0.32, 0.61, 1] and run["bn_text_color"] == [0.9, 0.9, 0.9, 1]
    assert run["window_text_color"] == [1, 1, 1, 1]
    assert "No saved params found. Using default params." in run.log


def test_a_stored_record_sets_the_settings_globals(run_startup):
    run = start_with(run_startup, stored_record(theme_main="light", background_theme="Night", language="CHN"))
    assert run["theme_main"] == "Light" and run["params"]["theme_main"] == "light"
    assert run["window_text_color"] == [0, 0, 0, 1] and run["input_bg_color"] == [0.8, 0.8, 0.8, 0.8]
    assert run["background_theme"] == "Night"
    assert run["button_color"] == [0.4, 0.4, 0.3, 1] and run["bn_text_color"] == [1, 1, 1, 1]
    assert run["first_run"] is False
    assert run["music_file"] == "/music/x.ogg" and run["music_file_type"].endswith("Path")
    assert (run["language"], run["preferred"]) == ("CHN", "zh-hans")
    assert f"Loading params from file: {params_file(run)}" in run.log


@pytest.mark.parametrize("theme_main", [None, ""])
def test_without_a_colour_theme_the_button_theme_is_not_used(run_startup, theme_main):
    record = stored_record(background_theme="Night")
    if theme_main is None:
        del record["theme_main"]
    else:
        record["theme_main"] = theme_main
    run = start_with(run_startup, record)
    assert (run["theme_main"], run["background_theme"]) == ("Dark", "Default")
    assert run["button_color"] == [0.26, 0.32, 0.61, 1]


def test_unknown_theme_names_fall_back(run_startup):
    run = start_with(run_startup, stored_record(theme_main="Purple", background_theme="Dusk"))
    assert run["theme_main"] == "Dark" and run["window_text_color"] == [1, 1, 1, 1]
    assert run["background_theme"] == "Dusk"
    assert run["button_color"] == [0.45, 0.35, 0.25, 1] and run["bn_text_color"] == [0.9, 0.9, 0.9, 1]


@pytest.mark.parametrize("first_avatar", ["", None, "https://example.invalid/me.png"])
def test_an_unusable_first_avatar_is_replaced_in_memory_only(run_startup, first_avatar):
    avatars = [first_avatar, "a.zip", "b.zip", "c.zip"]
    run = start_with(run_startup, stored_record(avatar_files=avatars))
    assert run["avatar_files"] == ["avatar_47.zip", "a.zip", "b.zip", "c.zip"]
    assert run["params"]["avatar_files"] == run["avatar_files"]
    assert json.loads(params_file(run).read_text(encoding="utf-8"))["avatar_files"] == avatars


@pytest.mark.parametrize("avatars, expected", [
    ([], DEFAULT_AVATARS),
    ("avatar_1.zip", DEFAULT_AVATARS),
    (["mine.zip"], ["mine.zip"] + DEFAULT_AVATARS[1:]),
])
def test_a_short_or_malformed_avatar_list_is_completed_from_the_defaults(run_startup, avatars, expected):
    run = start_with(run_startup, stored_record(avatar_files=avatars))
    assert run["avatar_files"] == expected


@pytest.mark.parametrize("content", ["{broken", "[]", "\x00\x01"])
def test_an_unreadable_settings_file_is_replaced_by_the_defaults(run_startup, content):
    run = start_with(run_startup, content, raw=True)
    stored = json.loads(params_file(run).read_text(encoding="utf-8"))
    assert stored["nickname"] == "Player" and len(stored) == 9
    assert without_music_file(run["params"]) == without_music_file(stored)


def test_a_partial_settings_file_keeps_its_values_and_gets_the_missing_ones(run_startup):
    run = start_with(run_startup, {"language": "CHN", "nickname": "Bo", "extra": 1})
    stored = json.loads(params_file(run).read_text(encoding="utf-8"))
    assert stored["language"] == "CHN" and stored["nickname"] == "Bo" and stored["extra"] == 1
    assert stored["theme_main"] == "Dark" and stored["music_on"] is False
    assert stored["music_file"].endswith("bg_music.ogg")
    assert without_music_file(run["params"]) == without_music_file(stored)
    assert run["music_file_type"].endswith("Path")
    assert run["preferred"] == "zh-hans"


def test_changing_the_settings_leaves_the_defaults_alone(quorvan):
    quorvan.params["avatar_files"].append("x.zip")
    quorvan.avatar_files.append("y.zip")
    quorvan.params["nickname"] = "Changed"
    assert quorvan.params_default["avatar_files"] == DEFAULT_AVATARS
    assert quorvan.avatar_files_default == DEFAULT_AVATARS
    assert quorvan.params_default["nickname"] == "Player"


def test_an_offline_start_resets_the_avatars_to_a_copy_of_the_defaults(run_startup):
    run = run_startup(
        "report(avatars=quorvan.avatar_files, same=quorvan.avatar_files is quorvan.avatar_files_default,"
        " connected=quorvan.isConnected, notice=quorvan.app_version_msg)", web_base=None)
    assert run.returncode == 0, run.import_error
    assert run["connected"] is False and run["notice"] == "Cannot connect to server."
    assert run["avatars"] == DEFAULT_AVATARS and run["same"] is False


def table_start_with(run_startup, stored):
    """The application run to its table after a start whose settings file was replaced by
    `stored`; the run and the settings file it leaves."""
    first = run_startup.after_a_start()
    assert first.returncode == 0, first.import_error
    params_file(first).write_text(json.dumps(stored), encoding="utf-8")
    run = run_startup(open_table_code(limit=40), timeout=90)
    assert run.returncode == 0, run.import_error or run.stderr[-3000:]
    assert run["table_open"], "the start stayed on the splash screen"
    return run, json.loads(params_file(run).read_text(encoding="utf-8"))


# Wrongly typed values, each start holding two of them: a nickname, and a value of another key.
# Characters that break or turn the seat's name and the lines naming the player are wrong for a
# nickname; a lone surrogate (stored as its JSON escape) cannot be encoded, so no label can draw it.
WRONG_NICKNAMES = [5, ["Bo"], float("nan"), "B" * 200_000, "Ann\ud800", "Ann\u2028Bee", "\u202eAnn", "Ann\x1b[31m",
                   "A\u200bnn"]
WRONG_OTHER_VALUES = [("language", ["CHN"]), ("background_theme", ["Night"]), ("theme_main", 5),
                      ("music_file", ["x.ogg"]), ("music_on", "yes"), ("sound_effect_on", "off"),
                      ("language", "\udfff"), ("background_theme", "Night\udc80"), ("music_file", "/music/\udcff.ogg")]
WRONG_PAIRS = [{"nickname": nickname, key: value} for nickname, (key, value) in zip(WRONG_NICKNAMES, WRONG_OTHER_VALUES)]


@pytest.fixture(scope="module")
def wrong_pair_starts(tmp_path_factory, site_server):
    """The table start after one whose settings file holds the pair of wrong values of WRONG_PAIRS[i],
    made once for the cases that read it: i -> (run, the settings file it leaves)."""
    from quorvan.startup_runner import StartupRunner
    starts = {}

    def start_of(index):
        if index not in starts:
            runner = StartupRunner(tmp_path_factory.mktemp("wrong-pair"), site_server.url)
            starts[index] = table_start_with(runner, stored_record(**WRONG_PAIRS[index]))
        return starts[index]
    return start_of


@pytest.mark.parametrize("index, key", [(index, key) for index, pair in enumerate(WRONG_PAIRS) for key in pair])
def test_a_wrongly_typed_value_takes_its_default_and_the_file_is_repaired(wrong_pair_starts, index, key):
    run, stored = wrong_pair_starts(index)
    pair = WRONG_PAIRS[index]
    kept = {name: value for name, value in without_music_file(stored_record()).items() if name not in pair}
    assert set(stored) == set(stored_record()) and {name: stored[name] for name in kept} == kept
    assert stored[key] == run_startup_default(key, stored)
    assert f"The settings' {key} is not usable (a {type(pair[key]).__name__}); it takes its default." in run.log


def test_a_stored_nickname_of_joined_emoji_and_a_joining_script_is_kept(run_startup):
    nickname = "\U0001F468\u200d\U0001F469\u200d\U0001F467 \u0645\u06cc\u200c\u062e"
    run, stored = table_start_with(run_startup, stored_record(nickname=nickname))
    assert without_music_file(stored) == without_music_file(stored_record(nickname=nickname))
    assert "The settings' nickname is not usable" not in run.log


def run_startup_default(key, stored):
    """The default of `key` as the repaired file holds it (the music file is where the assets are)."""
    if key == "music_file":
        assert stored["music_file"].endswith("bgmusic/bg_music.ogg")
        return stored["music_file"]
    return {"language": "ENG", "theme_main": "Dark", "background_theme": "Default", "nickname": "Player",
            "music_on": False, "sound_effect_on": True}[key]


@pytest.mark.parametrize("avatars, stored_avatars", [
    ([1, 2], DEFAULT_AVATARS[:2]),
    (["mine.zip", None, {"a": 1}, "c.zip", 7], ["mine.zip", "avatar_22.zip", "avatar_48.zip", "c.zip"]),
    (["a" * 3000, "b.zip", "c.zip", "d.zip"], ["avatar_47.zip", "b.zip", "c.zip", "d.zip"]),
    (["a.zip", "\ud800.zip", "c.zip", "d.zip"], ["a.zip", "avatar_22.zip", "c.zip", "d.zip"]),
    # Held by no file name or picture address, and read raw into the picture loader's log lines.
    (["a\n2026-01-01 | forged.zip", "b\x1b[31m.zip", "c\u2028.zip", "d\u202e.zip"], DEFAULT_AVATARS),
    # Local paths and addresses of other schemes: no picture from outside is one.
    (["/dev/zero", "ftp://example.org/a.png", "file:///etc/passwd", "data:image/png;base64,AA"], DEFAULT_AVATARS),
    (["../avatars/a.zip", "C:\\pics\\b.png", "https://example.org/c.png", "http://example.org/d.png"],
     ["avatar_47.zip", "avatar_22.zip", "https://example.org/c.png", "http://example.org/d.png"]),
])
def test_unusable_avatar_entries_take_their_seats_defaults(run_startup, avatars, stored_avatars):
    _, stored = table_start_with(run_startup, stored_record(avatar_files=avatars))
    assert stored["avatar_files"] == stored_avatars and stored["nickname"] == "Ann"


def test_a_settings_file_without_a_nickname_is_taken_and_left_as_it_is(run_startup):
    """A profile without a nickname leaves null in the file: the seat draws no name."""
    first = run_startup.after_a_start()
    assert first.returncode == 0, first.import_error
    written = json.dumps({**stored_record(), "nickname": None, "extra": 1, "first_time_run": False})
    params_file(first).write_text(written, encoding="utf-8")
    run = run_startup(open_table_code(at_table='report(nickname=quorvan.params["nickname"])', limit=40), timeout=90)
    assert run.returncode == 0, run.import_error or run.stderr[-3000:]
    assert run["table_open"] and (run["nickname"], run["seat_nickname"]) == ("", "")
    assert params_file(run).read_text(encoding="utf-8") == written
    assert "not usable" not in run.log
