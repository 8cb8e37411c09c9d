"""A stored sign-in the server refuses at the next start: the account it belonged to never signed
out, so the settings, the seats and the guest's records file still hold its values when the
next account signs in on this device."""
import uuid

import pytest


@pytest.fixture
def two_accounts(site_server):
    made = [site_server.add_account(f"{name}-{uuid.uuid4().hex[:8]}@example.com", "secret77", nickname=nickname,
                                    avatar=avatar)
            for name, nickname, avatar in (("x", "Xavier", "avatar_5.zip"), ("y", "Y" * 150, ""))]
    yield made
    with site_server.world.lock:
        for account in made:
            site_server.world.accounts.pop(account.user_id, None)


def test_the_next_account_takes_nothing_of_an_account_whose_stored_sign_in_was_refused(
        quorvan, table, site_server, monkeypatch, desk, wait_for, two_accounts):
    monkeypatch.setenv("QUORVAN_WEB_BASE", site_server.url)  # the presence socket follows the stand-in
    x, y = two_accounts
    with site_server.world.lock:
        x.last_login_date = "2020-01-01"  # an account of long standing: the sign-in takes its records
    quorvan.on_login_success(quorvan.api_client.login(x.email, "secret77").json())
    quorvan.update_player_records(True, False, 100, 4)  # a round won: also kept in the guest's file
    # The game quits without a sign-out; at the next start the server refuses the stored sign-in.
    quorvan.ws_mgr.stop()
    quorvan.IS_LOGGED_IN = False
    site_server.script("POST", "/session/activate/", status=401, json={"detail": "Token is blacklisted"})
    site_server.script("POST", "/token/refresh/", status=401, json={"detail": "Token is blacklisted"})
    quorvan.check_user_info(quorvan.token_manager, quorvan.api_client)
    assert quorvan.IS_LOGGED_IN is False
    try:
        quorvan.on_login_success(quorvan.api_client.login(y.email, "secret77").json())  # Y's first sign-in
        desk.settle()
        seat = table.player0_nickname_label.text
    finally:
        quorvan.on_logout_success()
        wait_for(lambda: y.user_id not in site_server.presence)
    taken = {"avatar": y.avatar == x.avatar, "records": y.progress["total_winning_rounds"] > 0, "seat": seat == x.nickname}
    assert taken == {"avatar": False, "records": False, "seat": False}


@pytest.mark.parametrize("activation", [{"status": 401, "json": {"detail": "Token is blacklisted"}},
                                        {"status": 503, "json": {}}], ids=["refused", "server out of reach"])
def test_a_stored_sign_in_not_resumed_keeps_the_settings_file_for_the_next_start(quorvan, site_server, two_accounts,
                                                                                 activation):
    x, _ = two_accounts
    quorvan.on_login_success(quorvan.api_client.login(x.email, "secret77").json())
    quorvan.params.update(nickname="Xavier", music_on=True, theme_main="light")
    quorvan.save_params(quorvan.params)
    stored = quorvan.load_params()
    try:
        quorvan.ws_mgr.stop()
        quorvan.IS_LOGGED_IN = False
        site_server.script("POST", "/session/activate/", **activation)
        if activation["status"] == 401:  # the renewal the refusal brings is refused too
            site_server.script("POST", "/token/refresh/", **activation)
        quorvan.check_user_info(quorvan.token_manager, quorvan.api_client)
        shown = (quorvan.params["nickname"], quorvan.params["music_on"], quorvan.params["theme_main"])
        assert (quorvan.IS_LOGGED_IN, shown, quorvan.load_params()) == (False, ("Player", True, "light"), stored)
    finally:
        quorvan.on_logout_success()


# The game quit signed in as Xavier; the next start finds no server.
SIGNED_IN_AS_XAVIER = """
quorvan.token_manager.save_tokens("stored-access", "stored-refresh")
quorvan.params.update(nickname="Xavier", first_time_run=False)
quorvan.params["avatar_files"][0] = "avatar_5.zip"
quorvan.save_params(quorvan.params)
"""


def test_an_offline_start_after_quitting_signed_in_keeps_none_of_the_accounts_values(run_startup):
    from quorvan.table_opening import open_table_code
    first = run_startup(SIGNED_IN_AS_XAVIER)
    assert first.returncode == 0, first.import_error
    stored = (first.data_dir / "params.dat").read_text(encoding="utf-8")
    run = run_startup(open_table_code(at_table='report(nickname=quorvan.params["nickname"], '
                                               'avatar=quorvan.params["avatar_files"][0])', limit=40),
                      web_base=None, timeout=90)
    assert run.returncode == 0, run.import_error or run.stderr[-3000:]
    assert run["table_open"] and not run["logged_in"]
    assert (run["nickname"], run["seat_nickname"], run["avatar"]) == ("Player", "Player", "avatar_47.zip")
    assert (run.data_dir / "params.dat").read_text(encoding="utf-8") == stored  # for the next start's check
