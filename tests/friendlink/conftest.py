"""Players on the stand-in game server and the friends service of one of them."""
import pytest


@pytest.fixture
def friendlink():
    from QuorvCode.services import friendlink
    return friendlink


@pytest.fixture
def players(game_server):
    """Ada (the player), Bo, Cy and Dee."""
    return {name: game_server.add_account(f"{name.lower()}@example.com", "correct horse", nickname=name)
            for name in ("Ada", "Bo", "Cy", "Dee")}


@pytest.fixture
def link(friendlink, client_for, players):
    return friendlink.FriendLink(client_for(players["Ada"]))
