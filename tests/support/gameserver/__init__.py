"""The stand-in game server for the tests, and its fixture `game_server`."""
import pytest

from .server import GameServer

__all__ = ["GameServer", "game_server"]


@pytest.fixture
def game_server():
    server = GameServer()
    yield server
    server.close()
