"""The profile copied into the local settings and records."""
import pytest

from quorvan.app.session_fakes import FakeClient

RECORD_DEFAULTS = {"current_level": 1, "current_exp": 0, "next_level_exp": 150, "current_title_level": 0,
                   "total_winning_rounds": 0, "total_losing_rounds": 0, "best_winning_score": 0,
                   "worst_losing_score": 0}


@pytest.fixture
def saved(quorvan, monkeypatch):
    record = []
    monkeypatch.setattr(quorvan, "save_params", lambda params: record.append(dict(params)))
    return record


@pytest.mark.parametrize("profile_language, language, code", [("zh-hans", "CHN", "zh-hans"), ("en", "ENG", "en"),
                                                               (None, "ENG", "en"), ("zh", "ENG", "en")])
def test_the_profile_language_becomes_the_local_one(quorvan, saved, monkeypatch, profile_language, language, code):
    client = FakeClient([])
    monkeypatch.setattr(quorvan, "api_client", client)
    monkeypatch.setattr(quorvan, "language", "CHN" if language == "ENG" else "ENG")
    profile = {"avatar": "avatar_22.zip", "nickname": "Ann"}
    if profile_language is not None:
        profile["language"] = profile_language
    quorvan.update_local_params(profile, client)
    assert (quorvan.language, quorvan.preferred_language, client.language) == (language, code, code)
    assert saved[-1]["language"] == language


KEPT = object()  # the local avatar stays


@pytest.mark.parametrize("avatar, kept, sent", [
    ("avatar_22.zip", "avatar_22.zip", []),
    ("avatars/custom/avatar_9.zip", "avatar_9.zip", ["avatar_9.zip"]),
    ("C:\\Users\\me\\avatars\\avatar_12.zip", "avatar_12.zip", ["avatar_12.zip"]),
    ("C:\\temp\x07vatar_3.zip", "avatar_3.zip", ["avatar_3.zip"]),  # "\a" read as a control character once
    ("https://cdn.example.org/avatars/u/7.png", "https://cdn.example.org/avatars/u/7.png", []),
    ("https://cdn.example.org/avatars/avatar_9.zip", "https://cdn.example.org/avatars/avatar_9.zip", []),
    ("{site}/media/avatars/1/avatar.zip", "{site}/media/avatars/1/avatar.zip", []),  # the site's own, plain http
    # No avatar of the game has these names: a local path, never a picture from outside; the
    # local avatar stays.
    ("/media/avatars/1/avatar.zip", KEPT, []),
    ("C:\\Users\\me\\pics\\face.png", KEPT, []),
    ("/dev/zero", KEPT, []),
    ("/etc/passwd", KEPT, []),
    # A last part longer than a file name may be.
    ("/media/" + "x" * 300, KEPT, []),
    ("C:\\pics\\" + "y" * 300 + ".zip", KEPT, []),
    # Addresses no picture is taken from.
    ("ftp://cdn.example.org/a.png", KEPT, []),
    ("file:///etc/passwd", KEPT, []),
    ("data:image/png;base64,iVBORw0KGgo=", KEPT, []),
    ("http://cdn.example.org/a.png", KEPT, []),
    (None, "avatar_48.zip", ["avatar_48.zip"]),
    ("", "avatar_48.zip", ["avatar_48.zip"]),
])
def test_the_avatar_is_kept_as_a_file_name(quorvan, saved, monkeypatch, avatar, kept, sent):
    client = FakeClient([])
    monkeypatch.setitem(quorvan.params, "avatar_files", ["avatar_48.zip", "avatar_22.zip", "avatar_47.zip",
                                                         "avatar_26.zip"])
    seats = quorvan.avatar_files
    if avatar:
        avatar = avatar.format(site=quorvan.SITE_BASE_URL)
    kept = seats[0] if kept is KEPT else kept.format(site=quorvan.SITE_BASE_URL)
    quorvan.update_local_params({"avatar": avatar, "nickname": "Ann"}, client)
    assert [fields["avatar"] for fields in client.sent("update_profile_settings")] == sent
    assert quorvan.avatar_files is seats and seats[0] == kept
    assert saved[-1]["avatar_files"][0] == kept


@pytest.mark.parametrize("profile, nickname", [({"nickname": "Bo"}, "Bo"), ({}, ""), ({"nickname": None}, "")])
def test_a_profile_without_a_nickname_gives_the_empty_text(quorvan, saved, profile, nickname):
    quorvan.update_local_params({"avatar": "avatar_22.zip", **profile}, FakeClient([]))
    assert quorvan.params["nickname"] == nickname and saved[-1]["nickname"] == nickname


# Names players choose: emoji joined into one, a subdivision's flag, and scripts whose words
# hold a joiner or a non-joiner.
JOINED_NICKNAMES = ["\U0001F468\u200d\U0001F469\u200d\U0001F467", "\U0001F3F3\ufe0f\u200d\U0001F308",
                    "\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F",
                    "\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645", "\u0915\u094d\u200d\u0937"]


@pytest.mark.parametrize("nickname", JOINED_NICKNAMES, ids=["family", "rainbow flag", "Scotland", "Persian",
                                                            "Devanagari"])
def test_a_nickname_of_joined_emoji_or_a_joining_script_is_taken(quorvan, saved, nickname):
    quorvan.update_local_params({"avatar": "avatar_22.zip", "nickname": nickname}, FakeClient([]))
    assert quorvan.params["nickname"] == nickname and saved[-1]["nickname"] == nickname


@pytest.mark.parametrize("profile", [None, {}])
def test_no_profile_changes_nothing(quorvan, saved, profile):
    records, params = dict(quorvan.player_records), dict(quorvan.params)
    quorvan.update_local_params(profile, FakeClient([]))
    quorvan.update_local_records(profile)
    assert saved == [] and quorvan.params == params and quorvan.player_records == records


def test_the_records_take_the_profile_fields_or_their_defaults(quorvan):
    quorvan.update_local_records({"current_level": 7, "best_winning_score": 240, "nickname": "Ann"})
    assert quorvan.player_records == {**RECORD_DEFAULTS, "current_level": 7, "best_winning_score": 240}
    assert list(quorvan.player_records) == list(RECORD_DEFAULTS)


def test_a_records_field_the_profile_lacks_keeps_the_local_one_for_this_device_only(quorvan, monkeypatch, caplog):
    local = {**RECORD_DEFAULTS, "current_level": 4, "current_exp": 30, "total_winning_rounds": 6,
             "worst_losing_score": 40}
    monkeypatch.setattr(quorvan, "player_records", dict(local))
    quorvan.update_local_records({"current_level": 5, "current_exp": 20, "total_winning_rounds": 9})
    assert quorvan.player_records == {**local, "current_level": 5, "current_exp": 20, "total_winning_rounds": 9}
    missing = {"next_level_exp", "current_title_level", "total_losing_rounds", "best_winning_score",
               "worst_losing_score"}
    assert quorvan._refused_profile_fields == missing  # none of them goes back over the server's
    assert sorted(r.getMessage() for r in caplog.records) == sorted(
        f"The profile has no {key}; the local one is kept." for key in missing)


LOCAL_SETTINGS = {"language": "ENG", "avatar_files": ["avatar_48.zip", "avatar_22.zip", "avatar_47.zip",
                                                      "avatar_26.zip"], "nickname": "Ann"}


@pytest.mark.parametrize("field, value", [
    ("nickname", 5), ("nickname", ["Bo"]), ("nickname", {"name": "Bo"}), ("nickname", "x" * 200_000),
    ("avatar", 7), ("avatar", ["x"]), ("avatar", "https://cdn.example.org/" + "a" * 5000),
    ("avatar", "https://cdn.example.org/a.png?\n2026-01-01 | forged"), ("avatar", "avatar_5\x1b[31m.zip"),
    ("avatar", "avatar_5.zip\u2029"), ("avatar", "\ufeffavatar_5.zip"),
    ("language", ["zh-hans"]),
    # Characters that break the seat's name and the lines naming the player, or turn or hide it.
    *[("nickname", nickname) for nickname in ("Ann\u2028Bee", "Ann\u2029", "\u202eAnn", "Ann\u200bBee", "\ufeffAnn",
                                              "Ann\x1b[31m", "Ann\x00", "Ann\x7f", "Ann\x85", "Ann\tBee",
                                              "\u2066Ann\u2069", "An\u00adn", "Ann\u2060", "Ann\u200dBee",
                                              "\U0001F468\u200d", "\U0001F3F4\U000E0067\U000E0062")],
])
def test_a_wrongly_typed_or_oversized_profile_value_keeps_the_local_one(quorvan, saved, monkeypatch, caplog, field,
                                                                         value):
    for key, local in LOCAL_SETTINGS.items():
        monkeypatch.setitem(quorvan.params, key, list(local) if isinstance(local, list) else local)
    monkeypatch.setattr(quorvan, "avatar_files", quorvan.params["avatar_files"])
    monkeypatch.setattr(quorvan, "language", "ENG")
    client = FakeClient([])
    profile = {"language": "zh-hans", "avatar": "avatar_22.zip", "nickname": "Bo", field: value}
    quorvan.update_local_params(profile, client)
    taken = {"language": "CHN", "avatar_files": ["avatar_22.zip", "avatar_22.zip", "avatar_47.zip", "avatar_26.zip"],
             "nickname": "Bo"}
    kept_key = "avatar_files" if field == "avatar" else field
    taken[kept_key] = LOCAL_SETTINGS[kept_key]
    assert {key: saved[-1][key] for key in taken} == taken
    assert quorvan.language == taken["language"] and client.sent("update_profile_settings") == []
    assert f"The profile's {field} is not usable (a {type(value).__name__}); the local one is kept." in caplog.messages


def of_length(field, length):
    prefix = "https://cdn.example.org/" if field == "avatar" else ""
    return prefix + "x" * (length - len(prefix))


@pytest.mark.parametrize("field, longest", [("nickname", 100), ("avatar", 2048)])
@pytest.mark.parametrize("beyond", [0, 1])
def test_a_text_of_the_longest_length_is_taken_and_one_more_is_not(quorvan, saved, monkeypatch, field, longest,
                                                                    beyond):
    monkeypatch.setitem(quorvan.params, "nickname", "Ann")
    monkeypatch.setitem(quorvan.params, "avatar_files", list(LOCAL_SETTINGS["avatar_files"]))
    monkeypatch.setattr(quorvan, "avatar_files", quorvan.params["avatar_files"])
    value = of_length(field, longest + beyond)
    quorvan.update_local_params({"avatar": "avatar_22.zip", "nickname": "Bo", field: value}, FakeClient([]))
    stored = {"nickname": saved[-1]["nickname"], "avatar": saved[-1]["avatar_files"][0]}
    local = {"nickname": "Ann", "avatar": "avatar_48.zip"}
    assert stored[field] == (value if beyond == 0 else local[field])


def test_a_profile_that_is_no_record_changes_nothing(quorvan, saved):
    records, params = dict(quorvan.player_records), dict(quorvan.params)
    quorvan.update_local_params(["nickname", "Bo"], FakeClient([]))
    quorvan.update_local_records(["current_level", 3])
    assert saved == [] and quorvan.params == params and quorvan.player_records == records


@pytest.mark.parametrize("value", [None, "3", 10 ** 30, -1, 99, 2.0, True])
def test_an_unusable_title_level_keeps_the_local_one(quorvan, monkeypatch, value):
    monkeypatch.setattr(quorvan, "player_records", {**RECORD_DEFAULTS, "current_title_level": 2})
    quorvan.update_local_records({"current_level": 7, "current_title_level": value})
    assert quorvan.player_records == {**RECORD_DEFAULTS, "current_level": 7, "current_title_level": 2}


@pytest.mark.parametrize("past_the_last, taken", [(-1, True), (0, False)])
def test_the_title_level_is_taken_up_to_the_last_title(quorvan, monkeypatch, past_the_last, taken):
    monkeypatch.setattr(quorvan, "player_records", {**RECORD_DEFAULTS, "current_title_level": 2})
    level = len(quorvan.player_level_titles) + past_the_last
    quorvan.update_local_records({"current_title_level": level})
    assert quorvan.player_records["current_title_level"] == (level if taken else 2)


@pytest.mark.parametrize("field, value", [("current_exp", "12"), ("current_level", 10 ** 12), ("next_level_exp", -5),
                                          ("total_winning_rounds", None), ("best_winning_score", float("nan")),
                                          ("worst_losing_score", [40]),
                                          # beyond 64 bits: read as any other number, they would be taken
                                          ("best_winning_score", 2 ** 70), ("worst_losing_score", -2 ** 70)])
def test_other_unusable_records_keep_the_local_ones(quorvan, monkeypatch, field, value):
    local = {**RECORD_DEFAULTS, "current_level": 4, "current_exp": 30, "next_level_exp": 1000,
             "total_winning_rounds": 6, "best_winning_score": 120, "worst_losing_score": 40}
    monkeypatch.setattr(quorvan, "player_records", dict(local))
    quorvan.update_local_records({**local, "current_level": 5, "best_winning_score": 125.0, field: value})
    expected = {**local, "current_level": 5, "best_winning_score": 125.0, field: local[field]}
    assert quorvan.player_records == expected
