"""The account dialogs: the sign-in dialog, the log-out confirmation and the code dialog."""
from screen_scenes import Scene


def sign_in(quorvan):
    quorvan.IS_LOGGED_IN = False
    quorvan.open_login_popup(None)


def log_out(quorvan):
    quorvan.IS_LOGGED_IN = True
    try:
        quorvan.open_login_popup(None)
    finally:
        quorvan.IS_LOGGED_IN = False


def code_activation(quorvan):
    quorvan.open_verify_code_popup(None, user_email="player@example.com", is_verify=True)


def code_sign_in(quorvan):
    quorvan.open_verify_code_popup(None, user_email="player@example.com")


SCENES = [Scene("login_popup", sign_in), Scene("logout_confirmation", log_out),
          Scene("verify_code_activation", code_activation), Scene("verify_code_sign_in", code_sign_in)]
