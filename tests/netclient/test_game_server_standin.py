"""The stand-in game server itself: real signed tokens with an expiry, refresh, revocation, scripting."""
import json
import time
import urllib.error
import urllib.request

import jwt
import pytest


def post(url, body, token=None):
    headers = {"Content-Type": "application/json"}
    if token:
        headers["Authorization"] = "Bearer " + token
    request = urllib.request.Request(url, data=json.dumps(body).encode(), headers=headers, method="POST")
    try:
        with urllib.request.urlopen(request, timeout=5) as reply:
            return reply.status, json.loads(reply.read() or b"null")
    except urllib.error.HTTPError as refusal:
        return refusal.code, json.loads(refusal.read() or b"null")


def test_tokens_are_signed_jwts_with_an_expiry(game_server, account):
    access, refresh = game_server.sign_in(account)
    claims = jwt.decode(access, options={"verify_signature": False})
    assert claims["token_type"] == "access" and claims["user_id"] == account.user_id
    assert 0 < claims["exp"] - time.time() <= game_server.tokens.access_lifetime
    assert game_server.tokens.user_of(access[:-2] + "xx", "access") is None
    assert game_server.tokens.user_of(refresh, "access") is None


def test_refresh_gives_a_new_access_token_until_the_refresh_token_is_revoked(game_server, account):
    access, refresh = game_server.sign_in(account)
    status, body = post(game_server.api_url + "/token/refresh/", {"refresh": refresh})
    assert status == 200 and list(body) == ["access"]
    assert game_server.tokens.user_of(body["access"], "access") == account.user_id
    assert post(game_server.api_url + "/logout/", {"refresh": refresh}, access) == (205, None)
    assert post(game_server.api_url + "/token/refresh/", {"refresh": refresh})[0] == 401


@pytest.mark.parametrize("token", [None, "garbage", "expired"])
def test_signed_in_routes_refuse_missing_bad_and_expired_tokens(game_server, account, token):
    if token == "expired":
        token = game_server.tokens.issue(account.user_id, "access", lifetime=-1)
    status, body = post(game_server.api_url + "/feedback/", {"message": "hi"}, token)
    assert status == 401 and body["code"] == "token_not_valid"


def test_a_scripted_reply_wins_over_the_route_once(game_server, account):
    access, _ = game_server.sign_in(account)
    game_server.script("POST", "/feedback/", status=503, json={"error": "maintenance"})
    assert post(game_server.api_url + "/feedback/", {"message": "a"}, access) == (503, {"error": "maintenance"})
    assert post(game_server.api_url + "/feedback/", {"message": "a"}, access) == (200, {"ok": True})


def test_the_profile_says_whether_the_account_has_a_password(game_server, client_for):
    with_password = game_server.add_account("pw@example.com", "correct horse")
    outside_sign_in = game_server.add_account("oauth@example.com", "")
    flags = [client_for(a).get_data_profile()["has_usable_password_flag"] for a in (with_password, outside_sign_in)]
    assert flags == [True, False]
