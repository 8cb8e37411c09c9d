"""The records file on this device after an account signs out: a round the account played signed in
stored its records there, and nothing of them may become the guest's records or another
account's at its first sign-in here."""
import uuid

import pytest

from .conftest import run, until


def new_account(server, **progress):
    made = server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", "secret77", nickname="Mei")
    made.progress.update(progress)
    return made


def sign_in(quorvan, server, clock, account):
    quorvan.on_login_success(quorvan.api_client.login(account.email, "secret77").json())
    until(clock, lambda: account.user_id in server.presence)
    assert quorvan.IS_LOGGED_IN


def test_an_accounts_records_do_not_outlive_its_sign_out_in_the_records_file(quorvan, application, app_server, clock):
    first = new_account(app_server, current_level=5, current_exp=100, total_winning_rounds=9, best_winning_score=150)
    sign_in(quorvan, app_server, clock, first)
    quorvan.update_player_records(True, False, 120, 1)  # a round played signed in, stored on this device
    quorvan.on_logout_success()
    run(clock, 0.5)
    second = new_account(app_server)
    before = dict(second.progress)
    sign_in(quorvan, app_server, clock, second)
    assert quorvan.player_records["total_winning_rounds"] == 0
    assert second.progress == before


def test_an_accounts_round_leaves_the_guests_file_to_the_guest(quorvan, application, app_server, clock):
    """The game closed while signed in, and the next start could not resume the sign-in (its
    tokens refused, so nobody signs out): nothing of the account's records becomes the guest's,
    nor the next account's at its first sign-in."""
    first = new_account(app_server, current_level=5, current_exp=100, total_winning_rounds=9, best_winning_score=150)
    sign_in(quorvan, app_server, clock, first)
    quorvan.update_player_records(True, False, 120, 1)  # a round played signed in, below the reminder level
    # The next start: the refused refresh forgets the tokens, and the check ends signed out.
    quorvan.ws_mgr.stop()
    quorvan.token_manager.clear_tokens()
    quorvan.IS_LOGGED_IN = False
    quorvan.player_records = dict(quorvan.player_records_default)
    quorvan.check_user_info(quorvan.token_manager, quorvan.api_client)
    assert quorvan.player_records == quorvan.player_records_default
    second = new_account(app_server)
    before = dict(second.progress)
    sign_in(quorvan, app_server, clock, second)
    assert quorvan.player_records["total_winning_rounds"] == 0
    assert second.progress == before
