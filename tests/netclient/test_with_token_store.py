"""The client over the real token store, against the stand-in game server."""
import threading
import time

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


CALLERS = 12


@pytest.fixture(params=["http", "tls"])
def any_server(request, tmp_path_factory, monkeypatch):
    """The stand-in over plain HTTP, or over TLS with its certificate trusted."""
    from support.certificates import self_signed_certificate, tls_server_context
    from support.gameserver import GameServer
    context = None
    if request.param == "tls":
        certificate = self_signed_certificate(tmp_path_factory.mktemp("tls"))
        context = tls_server_context(certificate)
        monkeypatch.setenv("REQUESTS_CA_BUNDLE", str(certificate[0]))
    server = GameServer(ssl_context=context)
    yield server
    server.close()


def refused_together(server, store, netclient, renewal_answer):
    """CALLERS threads whose first call is refused (401) on the token stored; the renewal is held
    until every one has been refused, then answered by `renewal_answer` (None: as the server would).
    Returns the status codes the calls ended with."""
    from support.threads import run_in_threads
    account = server.add_account("ada@example.com", "correct horse", nickname="Ada")
    store.save_tokens(*server.sign_in(account))
    client = netclient.NetClient(base_url=server.api_url, token_manager=store, language="en")
    for _ in range(CALLERS):
        server.script("GET", "/gameparams/", status=401, json={"detail": "token_not_valid"})
    if renewal_answer is not None:
        server.script("POST", "/token/refresh/", repeat=True, **renewal_answer)
    renewal = server.hold("POST", "/token/refresh/")

    def release_once_all_are_refused():
        while len(server.requests_to("/gameparams/")) < CALLERS:
            time.sleep(0.01)
        renewal.set()
    releaser = threading.Thread(target=release_once_all_are_refused, daemon=True)
    releaser.start()
    replies = run_in_threads(lambda _: client.request("GET", "/gameparams/").status_code, CALLERS)
    releaser.join()
    return replies


@pytest.mark.parametrize("renewal_answer, status, signed_in", [
    (None, 200, True),
    ({"status": 401, "json": {"detail": "Token is invalid or expired"}}, 401, False),
    ({"status": 503, "json": {"detail": "busy"}}, 401, True),
])
def test_many_calls_refused_together_share_one_renewal(any_server, user_home, netclient, renewal_answer, status,
                                                       signed_in):
    from QuorvCode.services.tokenstore import TokenStore
    store = TokenStore(any_server.api_url)
    replies = refused_together(any_server, store, netclient, renewal_answer)
    assert replies == [status] * CALLERS
    assert len(any_server.requests_to("/token/refresh/")) == 1
    assert bool(store.refresh_token) == signed_in
