"""A signed-in player on the stand-in game server, a token store double, and the client."""
import logging

import pytest

from support.signed_in import FakeTokenStore


@pytest.fixture
def netclient():
    from QuorvCode.services import netclient
    return netclient


@pytest.fixture
def account(game_server):
    return game_server.add_account("ada@example.com", "correct horse", nickname="Ada")


@pytest.fixture
def tokens(game_server, account):
    access, refresh = game_server.sign_in(account)
    return FakeTokenStore(game_server.api_url, access, refresh)


@pytest.fixture
def signed_out(game_server):
    return FakeTokenStore(game_server.api_url)


@pytest.fixture
def client(netclient, game_server, tokens):
    return netclient.NetClient(base_url=game_server.api_url, token_manager=tokens, language="en")


@pytest.fixture
def offline_client(netclient, signed_out):
    """A client whose every call fails before it is sent: nobody is signed in."""
    return netclient.NetClient(base_url=signed_out.api_url, token_manager=signed_out)


@pytest.fixture
def errors(caplog):
    """The error lines the client logs, as (message, args) pairs of the records."""
    caplog.set_level(logging.INFO, logger="quorvan")

    def lines(level=logging.ERROR):
        return [r.getMessage() for r in caplog.records if r.name == "quorvan" and r.levelno == level]
    return lines
