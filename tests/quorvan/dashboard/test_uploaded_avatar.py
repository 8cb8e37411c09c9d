"""An avatar uploaded through the dashboard outlasts a restart and a sign-out: the application
runs for real, in fresh interpreters on one home folder, against the stand-in game server, over
http and over https with the server trusted through REQUESTS_CA_BUNDLE."""
import json
import uuid

import pytest

from quorvan.startup_runner import StartupRunner
from quorvan.table_opening import open_table_code
from support.certificates import self_signed_certificate, tls_server_context
from support.gameserver import GameServer

# Signs in through the stored tokens, as a start after an earlier sign-in does; the upload's
# file has a name that none of the game's own avatars has.
BEFORE_RUN = """
import os, shutil, threading
quorvan.IS_FIRST_TIME_RUN = False
quorvan.token_manager.save_tokens({access!r}, {refresh!r})
picture = os.path.join(os.environ["HOME"], "avatar.zip")
shutil.copy(os.path.join(str(quorvan.must_find(quorvan.avatar_path)), "avatar_12.zip"), picture)
steps = {{"stage": "open", "at": time.monotonic()}}
sign_in_again = {sign_in_again!r}


def popups():
    from kivy.uix.popup import Popup
    return [w for w in quorvan.Window.children if isinstance(w, Popup)]


def next_stage(name):
    steps["stage"], steps["at"] = name, time.monotonic()


def seat_settled(root):
    core = getattr(root.player0_img, "_coreimage", None)
    return (core is not None and core.loaded) or time.monotonic() - steps["at"] > 10


def seat_broken(root):
    from kivy.loader import Loader
    return root.player0_img.texture is Loader.error_image.texture


_upload = quorvan.api_client.upload_avatar


def _uploading(*args, **kwargs):
    try:
        return _upload(*args, **kwargs)
    finally:
        steps["uploaded"] = True
quorvan.api_client.upload_avatar = _uploading


def calls_settled():
    # The upload has answered, and no worker runs or has an outcome to show.
    from kivy.clock import Clock
    if not steps.get("uploaded") or any(t.name.startswith("background ") for t in threading.enumerate()):
        return False
    posted = [getattr(getattr(getattr(event.get_callback(), "args", (None,))[0], "func", None), "__name__", None)
              for event in Clock.get_events() if getattr(event.get_callback(), "args", ())]
    return not {{"deliver_background_outcome", "background_call_dropped"}} & set(posted)
"""

# Dashboard, Upload Avatar, the picker's choice; then, when asked, sign-out and sign-in.
UPLOAD = """
stage = steps["stage"]
done = False
if stage == "open" and quorvan.IS_LOGGED_IN:
    quorvan.initialize_dashboard(None)
    next_stage("dashboard")
elif stage == "dashboard":
    for popup in popups():
        if popup.title == "Dashboard":
            [upload] = [b for b in popup.walk() if isinstance(b, quorvan.RoundedButtonImg) and b.text == "Upload Avatar"]
            upload.dispatch("on_release")
            next_stage("picker")
elif stage == "picker":
    for popup in popups():
        if isinstance(popup, quorvan.AvatarPicker):
            popup.dispatch("on_choose", picture)
            next_stage("uploading")
elif stage == "uploading" and calls_settled():
    for popup in popups():
        popup.dismiss(animation=False)
    if sign_in_again is None:
        done = True
    else:
        quorvan.on_logout_success(None)
        steps["sign_in"] = threading.Thread(target=quorvan.on_login_success, args=(sign_in_again,))
        steps["sign_in"].start()
        next_stage("signing_in")
elif stage == "signing_in" and not steps["sign_in"].is_alive():
    next_stage("redrawn")
elif stage == "redrawn" and root.player0_img.source == quorvan.params["avatar_files"][0]:
    next_stage("shown")
elif stage == "shown":
    done = seat_settled(root)
if done:
    report(settings_avatar=quorvan.params["avatar_files"][0], seat_loaded=root.player0_img.source != "" and
           getattr(root.player0_img._coreimage, "loaded", False), seat_broken=seat_broken(root))
"""

RESTART = """
done = quorvan.IS_LOGGED_IN and seat_settled(root)
if done:
    report(settings_avatar=quorvan.params["avatar_files"][0],
           seat_loaded=bool(getattr(root.player0_img._coreimage, "loaded", False)), seat_broken=seat_broken(root))
"""


@pytest.fixture(params=["http", "https"])
def game_server(request, tmp_path):
    """The game server of these runs: the session's over http; over https a stand-in of its own
    with a fresh certificate, which only REQUESTS_CA_BUNDLE makes trusted."""
    if request.param == "http":
        yield request.getfixturevalue("site_server")
        return
    certificate = self_signed_certificate(tmp_path)
    server = GameServer(ssl_context=tls_server_context(certificate))
    server.trust = {"REQUESTS_CA_BUNDLE": str(certificate[0])}
    yield server
    server.close()


@pytest.fixture
def run_startup(tmp_path, game_server):
    runner = StartupRunner(tmp_path, game_server.url)
    trust = getattr(game_server, "trust", {})
    return lambda code, **keywords: runner(code, env=trust, **keywords)


@pytest.fixture
def uploader(game_server):
    account = game_server.add_account(email=f"{uuid.uuid4().hex[:8]}@example.com", nickname="Ada")
    yield account
    with game_server.world.lock:
        game_server.world.accounts.pop(account.user_id, None)


def start(run_startup, game_server, account, at_table, sign_in_again=None):
    access, refresh = game_server.sign_in(account)
    again = None
    if sign_in_again:
        access_again, refresh_again = game_server.sign_in(account)
        again = {"access_token": access_again, "refresh_token": refresh_again}
    run = run_startup(open_table_code(BEFORE_RUN.format(access=access, refresh=refresh, sign_in_again=again),
                                      at_table, limit=60), timeout=120)
    assert run.returncode == 0, run.import_error or run.stderr[-3000:]
    assert run["table_open"], "the table did not open, or the steps did not end"
    return run


def avatars_sent_after_the_upload(game_server, since):
    """The avatars that profile updates sent after the upload (before it, the client sends its
    own to an account that has none)."""
    requests = game_server.http.requests[since:]
    [upload] = [n for n, r in enumerate(requests) if r.path == "/api/me/avatar/"]
    return [json.loads(r.body)["avatar"] for r in requests[upload:]
            if r.path == "/api/profile/update/" and "avatar" in json.loads(r.body or b"{}")]


def uploaded_address(game_server, account):
    return f"{game_server.url}/media/avatars/{account.user_id}/avatar.zip"


def test_the_uploaded_avatar_outlasts_a_restart(run_startup, game_server, uploader):
    since = len(game_server.http.requests)
    first = start(run_startup, game_server, uploader, UPLOAD)
    address = uploaded_address(game_server, uploader)
    assert uploader.avatar == address and first["settings_avatar"] == address

    again = start(run_startup, game_server, uploader, RESTART)
    assert uploader.avatar == address
    assert again["seat_avatar"] == address and again["seat_loaded"] and not again["seat_broken"]
    assert json.loads((again.data_dir / "params.dat").read_text(encoding="utf-8"))["avatar_files"][0] == address
    assert set(avatars_sent_after_the_upload(game_server, since)) <= {address}


def test_the_uploaded_avatar_outlasts_a_sign_out(run_startup, game_server, uploader):
    since = len(game_server.http.requests)
    run = start(run_startup, game_server, uploader, UPLOAD, sign_in_again=True)
    address = uploaded_address(game_server, uploader)
    assert uploader.avatar == address
    assert run["logged_in"] and run["settings_avatar"] == address
    assert run["seat_avatar"] == address and run["seat_loaded"] and not run["seat_broken"]
    assert set(avatars_sent_after_the_upload(game_server, since)) <= {address}
