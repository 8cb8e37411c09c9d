"""The single-player round's own lines and commands: the person's call during the deal, and a
round loaded from a save at the person's turn with the Game menu open, its commands as such a
round has them (Sign out, History and Load on, Save off: a loaded round is not saved again)."""
from screen_scenes import Scene
from screen_scenes.screens import game_menu_open, signed_in_single_player_table


def call_during_the_deal(quorvan):
    screen = quorvan.GameScreen
    root = screen.game_app.root
    screen.is_called, screen.host_player, screen.trump_rank = False, None, "7"
    for button in root.calling_buttons:
        button.disabled = False
    screen.calling_trump(root.calling_buttons[1], 1)


def no_call(quorvan):
    screen = quorvan.GameScreen
    screen.is_called, screen.host_player, screen.trump_suit = False, None, None
    quorvan.called_suit = None


def loaded_round_at_the_persons_turn(quorvan):
    root = quorvan.GameScreen.game_app.root
    root.message_label.text = quorvan.play_message_0
    root.save_button.disabled = True
    for button in (root.login_button, root.history_button, root.load_button, root.play_button,
                   root.auto_play_button):
        button.disabled = False
    game_menu_open(quorvan)


SCENES = [Scene("round_call_message", call_during_the_deal, after=no_call),
          Scene("round_loaded_game_menu", loaded_round_at_the_persons_turn, signed_in_single_player_table)]
