"""The two table screens as they stand when built: a guest, a signed-in player, an online table."""
from screen_scenes import Scene


def signed_in_single_player_table(quorvan):
    quorvan.IS_LOGGED_IN = True
    try:
        return quorvan.SinglePlayerScreen(name="single_player")
    finally:
        quorvan.IS_LOGGED_IN = False


def multi_player_table(quorvan):
    return quorvan.MultiPlayerScreen(name="multi_player")


def game_menu_open(quorvan):
    quorvan.GameScreen.game_app.root.game_menu.dispatch("on_release")


SCENES = [
    Scene("single_player"),
    Scene("single_player_signed_in", table=signed_in_single_player_table),
    Scene("single_player_game_menu", show=game_menu_open),
    Scene("multi_player", table=multi_player_table),
]
