"""Profile, progress, saved-game bookkeeping, avatar upload and feedback."""
import io
import urllib.request

import pytest

HTML = {"body": b"<html>oops</html>", "headers": {"Content-Type": "text/html"}}


def sent_body(game_server, path):
    return game_server.requests_to(path)[-1].body


@pytest.mark.parametrize("call, kwargs, body", [
    ("update_profile_settings", {}, b"{}"),
    ("update_profile_settings", {"nickname": "", "consecutive_login_days": 0}, b'{"consecutive_login_days": 0}'),
    ("update_profile_settings", {"consecutive_login_days": 3, "last_login_date": "2026-12-15", "app_name": "Q"},
     b'{"app_name": "Q", "last_login_date": "2026-12-15", "consecutive_login_days": 3}'),
    ("update_profile_settings", {"avatar": "a.png", "nickname": "Ada", "language": "zh-hans"},
     b'{"language": "zh-hans", "avatar": "a.png", "nickname": "Ada"}'),
    ("update_game_state", {"load_count": 3}, b'{"game_state_load_count": 3}'),
    ("update_game_state", {"game_state_id": "", "load_count": 0, "game_state_total_score": 0},
     b'{"game_state_load_count": 0, "game_state_total_score": 0}'),
    ("update_game_state", {"game_state_total_score": 200, "game_state_id": "g1", "load_count": 0},
     b'{"game_state_id": "g1", "game_state_load_count": 0, "game_state_total_score": 200}'),
    ("update_game_progress", {"bonus_exp": "login"}, b'{"bonus_exp": "login"}'),
    ("update_game_progress", {"bonus_exp": 0}, b'{"bonus_exp": 0}'),
    ("update_game_progress", {"records_data": {}, "bonus_exp": ""}, b'{"bonus_exp": ""}'),
    ("update_game_progress", {"records_data": {"table_score": 80, "bonus_exp": "x"}},
     b'{"table_score": 80, "bonus_exp": false}'),
])
def test_patch_bodies_hold_only_the_given_fields(client, game_server, call, kwargs, body):
    getattr(client, call)(**kwargs)
    path = {"update_profile_settings": "/profile/update/", "update_game_state": "/profile/gamestate/",
            "update_game_progress": "/profile/progress/"}[call]
    assert game_server.requests_to(path)[-1].method == "PATCH"
    assert sent_body(game_server, path) == body


def test_progress_copies_the_callers_record(client, game_server):
    records = {"current_level": 2, "current_exp": 5}
    assert client.update_game_progress(records)["current_level"] == 2
    assert records == {"current_level": 2, "current_exp": 5}
    assert client.dataprofile == game_server.world.accounts[1].progress


def test_progress_without_data_sends_nothing(client, game_server, errors):
    assert client.update_game_progress() is None
    assert game_server.requests == [] and errors(30) == ["update_game_progress called with no data to update"]


def test_successful_updates_keep_the_profile_records(client, game_server, account):
    profile = client.update_profile_settings(nickname="Bea")
    assert profile == client.profile == account.profile() and account.nickname == "Bea"
    state = client.update_game_state("g7", 0, 120)
    assert state == client.profile == {"game_state_id": "g7", "game_state_load_count": 0, "game_state_total_score": 120}
    assert client.get_game_state() == {"game_state_id": "g7", "game_state_load_count": 0}
    assert client.get_data_profile()["nickname"] == "Bea"


# A server that answers a change with a redirect within its own origin still gets the change:
# the same PATCH with the same body, and the call reports what the address it named answered.
@pytest.mark.parametrize("status", [301, 307, 308])
@pytest.mark.parametrize("call, path, kwargs", [
    ("update_profile_settings", "/profile/update/", {"nickname": "Bea"}),
    ("update_game_progress", "/profile/progress/", {"records_data": {"current_level": 2, "current_exp": 5}}),
])
def test_a_change_redirected_within_the_origin_is_made_there(client, game_server, account, call, path, kwargs, status):
    game_server.script("PATCH", path, status=status, headers={"Location": game_server.api_url + path})
    result = getattr(client, call)(**kwargs)
    first, second = game_server.requests_to(path)
    assert (second.method, second.body) == ("PATCH", first.body)
    if call == "update_profile_settings":
        assert account.nickname == "Bea" and result == account.profile()
    else:
        assert result == account.progress and account.progress["current_level"] == 2


@pytest.mark.parametrize("call, path, reply, result, logged", [
    ("update_profile_settings", "/profile/update/", {"json": {"ok": 1}}, {}, []),
    ("update_profile_settings", "/profile/update/", HTML, {}, []),
    ("update_profile_settings", "/profile/update/", {"status": 201, "json": {"profile": {"a": 1}}}, None,
     ["Failed to update profile settings: {'status': 201}"]),
    ("update_profile_settings", "/profile/update/", {"status": 500, **HTML}, None,
     ["Failed to update profile settings: {'status': 500}"]),
    ("update_game_state", "/profile/gamestate/", {"json": ["a list"]}, {}, []),
    ("update_game_state", "/profile/gamestate/", {"status": 400, "json": {"error": "bad"}}, None,
     ["Failed to update game state: {'status': 400, 'error': 'bad'}"]),
    ("update_game_progress", "/profile/progress/", {"json": {}}, {}, []),
    ("update_game_progress", "/profile/progress/", HTML, None,
     ["Exception during update_game_progress: Expecting value: line 1 column 1 (char 0)"]),
    ("update_game_progress", "/profile/progress/", {"status": 400, "json": {"error": "Bonus claimed."}}, None,
     ["Failed to update game progress: {'status': 400, 'error': 'Bonus claimed.'}"]),
])
def test_update_results(client, game_server, errors, call, path, reply, result, logged):
    game_server.script("PATCH", path, **reply)
    attribute = "dataprofile" if call == "update_game_progress" else "profile"
    assert getattr(client, call)(**({"bonus_exp": "login"} if call == "update_game_progress" else {})) == result
    assert getattr(client, attribute) == result  # a failure leaves it as it was: None
    assert errors() == logged


@pytest.mark.parametrize("call, path, name", [
    ("get_data_profile", "/dataprofile/", "profile"),
    ("get_game_state", "/profile/gamestate/", "game state"),
])
@pytest.mark.parametrize("reply, result, logged", [
    ({"json": {}}, {}, None),
    ({"status": 201, "json": {"user": {"a": 1}}}, None, "Failed to load {name}: {{'status': 201}}"),
    ({"json": [1, 2]}, None, "Exception during {short}: 'list' object has no attribute 'get'"),
    (HTML, None, "Exception during {short}: Expecting value: line 1 column 1 (char 0)"),
])
def test_user_record_reads(client, game_server, errors, call, path, name, reply, result, logged):
    game_server.script("GET", path, **reply)
    assert getattr(client, call)() == result
    short = {"get_data_profile": "get_profile", "get_game_state": "get_game_state"}[call]
    assert errors() == ([logged.format(name=name, short=short)] if logged else [])


def test_user_record_reads_signed_out(offline_client, errors):
    assert offline_client.get_data_profile() is None and offline_client.get_game_state() is None
    assert errors() == ["Failed to load profile: {'status': 0, 'error': 'Authentication required. '}",
                        "Failed to load game state: {'status': 0, 'error': 'Authentication required. '}"]


# --- avatar ------------------------------------------------------------------------------

def test_avatar_goes_up_as_one_multipart_part_from_the_current_position(client, game_server, account):
    stream = io.BytesIO(b"HEAD\x89PNG\r\n\x1a\nbytes")
    stream.read(4)
    assert client.upload_avatar("me.png", stream, "image/png") == {"message": "Avatar uploaded successfully.", "error": ""}
    assert account.avatar_upload == {"filename": "me.png", "content_type": "image/png", "data": b"\x89PNG\r\n\x1a\nbytes"}
    sent = game_server.requests_to("/me/avatar/")[0]
    assert sent.headers["content-type"].startswith("multipart/form-data; boundary=")
    assert sent.headers["authorization"].startswith("Bearer ")
    # The server names the stored picture by the absolute address that serves it.
    assert account.avatar == f"{game_server.url}/media/avatars/{account.user_id}/me.png"
    with urllib.request.urlopen(account.avatar, timeout=5) as served:
        assert (served.read(), served.headers["content-type"]) == (b"\x89PNG\r\n\x1a\nbytes", "image/png")


@pytest.mark.parametrize("language, reply, error, logged", [
    ("en", {"status": 413, "json": {"error": "too big", "token": "t"}}, "Avatar upload failed.",
     "Upload failed: 413 {'error': 'too big'}"),
    ("zh-hans", {"status": 500, **HTML}, "头像上传失败", "Upload failed: 500 {}"),
    ("en", {"drop": True}, "Unexpected error during upload",
     "Exception during avatar upload: 'FakeResponse' object has no attribute 'text'"),
])
def test_avatar_failures(netclient, game_server, tokens, errors, language, reply, error, logged):
    client = netclient.NetClient(base_url=game_server.api_url, token_manager=tokens, language=language)
    game_server.script("POST", "/me/avatar/", **reply)
    assert client.upload_avatar("a.gif", io.BytesIO(b"GIF89a"), "image/gif") == {"message": "", "error": error}
    assert errors()[-1] == logged


def test_avatar_while_signed_out(netclient, signed_out):
    for language, text in (("en", "Unexpected error during upload"), ("zh-hans", "头像上传异常")):
        client = netclient.NetClient(base_url=signed_out.api_url, token_manager=signed_out, language=language)
        assert client.upload_avatar("a.png", io.BytesIO(b"x"), "image/png") == {"message": "", "error": text}


# --- feedback ----------------------------------------------------------------------------

def test_feedback_body_and_thanks(client, game_server):
    assert client.send_feedback("", "Bug", "It broke") == {"message": "Thank you for your feedback! ", "error": ""}
    assert sent_body(game_server, "/feedback/") == (
        b'{"language": "en", "subject": "Bug", "message": "It broke", "app_ver": "", "platform": ""}')
    assert game_server.world.feedback[0]["message"] == "It broke"


@pytest.mark.parametrize("language, reply, result", [
    ("en", {"status": 500, "json": {"ok": True}}, {"message": "Thank you for your feedback! ", "error": ""}),
    ("zh-hans", {"json": {"ok": 1}}, {"message": "感谢您的反馈!", "error": ""}),
    ("en", {"json": {}}, {"message": "", "error": "Feedback submission failed. "}),
    ("zh-hans", {"json": ["ok"]}, {"message": "", "error": "反馈提交失败"}),
    ("en", HTML, {"message": "", "error": "Feedback submission failed. "}),
    ("en", {"drop": True}, {"message": "", "error": "Feedback submission failed. "}),
])
def test_feedback_reads_only_ok(netclient, game_server, tokens, language, reply, result):
    client = netclient.NetClient(base_url=game_server.api_url, token_manager=tokens, language=language)
    game_server.script("POST", "/feedback/", **reply)
    assert client.send_feedback("zh-hans", "s", "m", "1.0", "desktop") == result
