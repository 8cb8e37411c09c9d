import json
import threading

import pytest

from support.http_standin import Reply, gzip_bomb, unused_port

NOW = 1_900_000_000  # the frozen clock of conftest
OLD_ACCESS = "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJleHAiOjE4OTk5OTk5OTV9.c2lnbmF0dXJl"  # exp NOW - 5
NEW_ACCESS = "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJleHAiOjE5MDAwMDM2MDB9.c2lnbmF0dXJl"  # exp NOW + 3600


@pytest.fixture
def signed_in(tokenstore, user_home, http_standin, frozen_time):
    assert frozen_time == NOW
    store = tokenstore.TokenStore(http_standin.url + "/api")
    store.save_tokens(OLD_ACCESS, "the-refresh-token")
    return store


def reloaded(store):
    """The pair a fresh start would find in storage."""
    return type(store)(store.api_base_url).access_token, type(store)(store.api_base_url).refresh_token


def test_a_renewed_access_token_is_kept_and_stored_with_the_old_refresh_token(signed_in, http_standin):
    http_standin.script("POST", "/api/token/refresh/", json={"access": NEW_ACCESS, "refresh": "rotated"})
    assert signed_in.refresh_if_needed() is True
    assert (signed_in.access_token, signed_in.refresh_token) == (NEW_ACCESS, "the-refresh-token")
    assert reloaded(signed_in) == (NEW_ACCESS, "the-refresh-token")
    (request,) = http_standin.requests_to("/api/token/refresh/")
    assert request.method == "POST"
    assert request.json() == {"refresh": "the-refresh-token"}
    assert "authorization" not in request.headers


@pytest.mark.parametrize("reply", [
    {"status": 200, "json": {"detail": "no access here"}},
    {"status": 200, "json": {"access": ""}},
    {"status": 401, "json": {"detail": "Token is invalid or expired"}},
    {"status": 400, "json": {"refresh": ["required"]}},
], ids=["200-without-access", "200-empty-access", "401", "400"])
def test_a_definite_refusal_signs_out_locally(signed_in, http_standin, quorvan_log, reply, user_home):
    http_standin.script("POST", "/api/token/refresh/", **reply)
    assert signed_in.refresh_access_token() is False
    assert (signed_in.access_token, signed_in.refresh_token) == ("", "")
    assert not (user_home / ".secure_tokens.dat").exists()
    assert (user_home / ".secure_tokens.key").exists()
    errors = quorvan_log("ERROR")
    if reply["status"] == 200:
        assert errors == []
    else:
        assert errors == [("ERROR", f"Token refresh failed: {reply['status']} {json.dumps(reply['json'])}")]


UNREADABLE_200 = {"garbled-200": b"<html>captive portal</html>", "too-deep-200": b"[" * 100_000 + b"]" * 100_000}


@pytest.mark.parametrize("case", ["500", "503", "unreachable", "time-out", "dripping", *UNREADABLE_200, "gzip-bomb"])
def test_a_transient_failure_keeps_both_tokens_and_the_next_call_tries_again(
        signed_in, http_standin, quorvan_log, tokenstore, monkeypatch, case):
    path = "/api/token/refresh/"
    if case in ("500", "503"):
        http_standin.script("POST", path, status=int(case), body=b"upstream down")
        expected_log = f"Token refresh failed: {case} upstream down"
    elif case == "unreachable":
        signed_in.api_base_url = f"http://127.0.0.1:{unused_port()}/api"
        expected_log = "Exception during token refresh: "
    elif case == "time-out":
        # The client gives up once its time-out has passed, well before this.
        monkeypatch.setattr(tokenstore, "_REFRESH_TIMEOUT", 0.5)
        http_standin.script("POST", path, delay=30.0, json={"access": NEW_ACCESS})
        expected_log = "Exception during token refresh: "
    elif case == "dripping":
        # Every byte comes before the time-out would pass, for a minute: the whole call is bounded.
        monkeypatch.setattr(tokenstore, "_REFRESH_TIMEOUT", 0.5)
        http_standin.script("POST", path, Reply(drip=0.2, json={"access": NEW_ACCESS, "padding": "x" * 200}))
        expected_log = "Exception during token refresh: "
    elif case == "gzip-bomb":
        http_standin.script("POST", path, gzip_bomb())
        expected_log = "Exception during token refresh: the answer is longer than"
    else:
        http_standin.script("POST", path, status=200, body=UNREADABLE_200[case])
        expected_log = "Exception during token refresh: "

    assert signed_in.refresh_if_needed() is False
    assert (signed_in.access_token, signed_in.refresh_token) == (OLD_ACCESS, "the-refresh-token")
    assert reloaded(signed_in) == (OLD_ACCESS, "the-refresh-token")
    (level, message), = quorvan_log("ERROR")
    assert message.startswith(expected_log)

    signed_in.api_base_url = http_standin.url + "/api"
    http_standin.script("POST", path, json={"access": NEW_ACCESS})
    assert signed_in.refresh_if_needed() is True
    assert signed_in.access_token == NEW_ACCESS


@pytest.mark.parametrize("seconds_left, sends_request", [(60, False), (61, False), (59, True), (0, True), (-1, True)])
def test_renewal_starts_when_less_than_a_minute_is_left(tokenstore, user_home, http_standin, frozen_time, make_jwt,
                                                        seconds_left, sends_request):
    store = tokenstore.TokenStore(http_standin.url + "/api")
    store.save_tokens(make_jwt(exp=NOW + seconds_left), "r")
    http_standin.script("POST", "/api/token/refresh/", json={"access": NEW_ACCESS})
    assert store.get_remaining_time() == seconds_left
    assert store.is_expired() is (seconds_left <= 0)
    assert store.refresh_if_needed() is True
    assert len(http_standin.requests_to("/api/token/refresh/")) == (1 if sends_request else 0)


@pytest.mark.parametrize("seconds_left, expected", [
    (60, True),    # e.g. an Apple sign-in that brought no refresh token
    (59, False),
    ("empty", False),
    ("none", False),
])
def test_without_a_refresh_token_only_a_fresh_access_token_counts(tokenstore, user_home, http_standin, frozen_time,
                                                                   make_jwt, seconds_left, expected):
    store = tokenstore.TokenStore(http_standin.url + "/api")
    absent = {"empty": "", "none": None}
    store.access_token = absent[seconds_left] if seconds_left in absent else make_jwt(exp=NOW + seconds_left)
    assert store.refresh_if_needed() is expected
    assert http_standin.requests == []


def test_a_fresh_installation_is_signed_out_and_sends_nothing(tokenstore, user_home, http_standin):
    store = tokenstore.TokenStore(http_standin.url + "/api")
    assert (store.access_token, store.refresh_token) == (None, None)
    assert store.get_remaining_time() == 0
    assert store.is_expired() is True
    assert store.refresh_if_needed() is False
    assert http_standin.requests == []


def test_one_refresh_runs_at_a_time_and_waiting_threads_use_its_result(signed_in, http_standin):
    http_standin.script("POST", "/api/token/refresh/", json={"access": NEW_ACCESS}, delay=0.3, repeat=True)
    results = []
    threads = [threading.Thread(target=lambda: results.append(signed_in.refresh_if_needed())) for _ in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(10)
    assert results == [True] * 4
    assert len(http_standin.requests_to("/api/token/refresh/")) == 1


def test_the_refresh_url_is_the_base_url_as_given(tokenstore, user_home, http_standin, frozen_time):
    store = tokenstore.TokenStore(http_standin.url + "/api/")
    store.save_tokens(OLD_ACCESS, "r")
    http_standin.script("POST", "/api//token/refresh/", json={"access": NEW_ACCESS})
    assert store.refresh_access_token() is True
    assert store.api_base_url == http_standin.url + "/api/"


@pytest.mark.parametrize("meanwhile, answer, expected, stored", [
    ("sign-out", {"status": 200, "json": {"access": NEW_ACCESS}}, ("", ""), (None, None)),
    ("new-sign-in", {"status": 401, "json": {"detail": "expired"}}, ("fresh-access", "fresh-refresh"),
     ("fresh-access", "fresh-refresh")),
])
def test_an_answer_for_a_session_that_ended_meanwhile_changes_nothing(signed_in, http_standin, meanwhile, answer,
                                                                      expected, stored):
    from support.http_standin import Reply

    def handler(request):
        if meanwhile == "sign-out":
            signed_in.clear_tokens()
        else:
            signed_in.save_tokens("fresh-access", "fresh-refresh")
        return Reply(**answer)

    http_standin.route("POST", "/api/token/refresh/", handler)
    signed_in.refresh_access_token()
    assert (signed_in.access_token, signed_in.refresh_token) == expected
    assert reloaded(signed_in) == stored
