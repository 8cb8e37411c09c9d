"""The client over the real token store, against the stand-in game server."""
import pytest

from support.gameserver.tokens import TokenIssuer


@pytest.fixture
def store(user_home, game_server):
    from QuorvCode.services.tokenstore import TokenStore
    return TokenStore(game_server.api_url)


@pytest.fixture
def real_client(netclient, game_server, store):
    return netclient.NetClient(base_url=game_server.api_url, token_manager=store, language="en")


def test_sign_in_renewal_and_sign_out(real_client, store, game_server, account, user_home):
    assert real_client.login("ada@example.com", "correct horse").status_code == 200
    assert store.refresh_token and (user_home / ".secure_tokens.dat").exists()
    store.save_tokens(game_server.tokens.issue(account.user_id, "access", lifetime=30), store.refresh_token)
    assert real_client.get_data_profile()["nickname"] == "Ada"
    assert len(game_server.requests_to("/token/refresh/")) == 1
    sent = game_server.requests_to("/dataprofile/")[0].headers["authorization"]
    assert sent == "Bearer " + store.access_token
    assert game_server.tokens.user_of(store.access_token, "access") == account.user_id
    assert real_client.logout() is None
    assert (store.access_token, store.refresh_token) == ("", "")
    assert real_client.get_data_profile() is None


def test_apple_sign_in_without_refresh_token_stays_signed_in(real_client, store, game_server):
    game_server.world.apple_sends_refresh = False
    game_server.world.apple_tickets["tk"] = "apple@example.com"
    record = real_client.login_with_apple_backend("desktop", {"apple_login_ticket": "tk"})
    assert (store.access_token, store.refresh_token) == (record["access_token"], "")
    assert real_client.get_data_profile()["email"] == "apple@example.com"
    assert game_server.requests_to("/token/refresh/") == []


def test_account_deletion_renews_an_expired_token_first(real_client, store, game_server, account):
    _, refresh = game_server.sign_in(account)
    store.save_tokens(game_server.tokens.issue(account.user_id, "access", lifetime=-10), refresh)
    assert real_client.cancel_account("no_reason", "desktop", "1.0", "en") == "Account deleted."
    assert account.user_id not in game_server.world.accounts


@pytest.mark.parametrize("call, path", [
    (lambda client: client.get_data_profile()["nickname"] == "Ada", "/dataprofile/"),
    (lambda client: client.cancel_account() == "Account deleted.", "/account/cancel/"),
])
def test_an_access_token_the_server_refuses_before_its_local_expiry_is_renewed(real_client, store, game_server,
                                                                              account, call, path):
    # Two hours left by the device's reading, expired for the server: a clock behind, or a revoked token.
    _, refresh = game_server.sign_in(account)
    store.save_tokens(TokenIssuer().issue(account.user_id, "access", lifetime=2 * 3600), refresh)
    assert call(real_client)
    assert len(game_server.requests_to(path)) == 2 and len(game_server.requests_to("/token/refresh/")) == 1
    assert game_server.tokens.user_of(store.access_token, "access") == account.user_id
