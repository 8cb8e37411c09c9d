"""Clients of the stand-in game server: a token store double with the real store's refresh gate,
and the fixture `client_for` that signs a client in as an account."""
import json
import time
import urllib.error
import urllib.request

import jwt
import pytest


class FakeTokenStore:
    """The token store members the client uses, with the store's gate: a refresh token and an
    access token with less than 60 s left (or none) make it renew through the server; without
    a refresh token, a still valid access token passes."""

    def __init__(self, api_url, access="", refresh=""):
        self.api_url = api_url
        self.access_token = access
        self.refresh_token = refresh
        self.refresh_calls = 0
        self.saved = []
        self.cleared = 0

    def seconds_left(self):
        if not self.access_token:
            return 0
        claims = jwt.decode(self.access_token, options={"verify_signature": False})
        return claims["exp"] - time.time()

    def refresh_if_needed(self):
        self.refresh_calls += 1
        if self.access_token and self.seconds_left() >= 60:
            return True
        if not self.refresh_token:
            return False
        return self.refresh_access_token()

    def refresh_access_token(self):
        """A new access token from the server, whatever the old one's expiry; a refusal signs out."""
        request = urllib.request.Request(self.api_url + "/token/refresh/", method="POST",
                                         data=json.dumps({"refresh": self.refresh_token}).encode(),
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=5) as reply:
                self.save_tokens(json.loads(reply.read())["access"], self.refresh_token)
                return True
        except urllib.error.HTTPError:
            self.clear_tokens()
            return False

    def save_tokens(self, access, refresh):
        self.saved.append((access, refresh))
        self.access_token, self.refresh_token = access or "", refresh or ""

    def get_refresh_token(self):
        return self.refresh_token

    def clear_tokens(self):
        self.cleared += 1
        self.access_token = self.refresh_token = ""


@pytest.fixture
def client_for(game_server):
    """client_for(account): a NetClient signed in as `account` on the stand-in game server."""
    from QuorvCode.services import netclient

    def make(account):
        store = FakeTokenStore(game_server.api_url, *game_server.sign_in(account))
        return netclient.NetClient(base_url=game_server.api_url, token_manager=store)
    return make
