"""Fixtures of the sign-in tests.

Every test runs with the logger "quorvan" at debug level; afterwards no secret that the
test used (states, codes, verifiers, challenges, tickets, tokens) may be found in any
log line. Tests and helpers add what they use to `secrets`."""
import json
import logging

import pytest

from quorvan.signin.flows import Browser, SECRET_KEYS, table_screen


@pytest.fixture
def secrets():
    return set()


@pytest.fixture(autouse=True)
def no_secret_in_log(caplog, secrets, site_server):
    caplog.set_level(logging.DEBUG, logger="quorvan")
    first_request = len(site_server.http.requests)
    yield
    for request in site_server.http.requests[first_request:]:
        try:
            body = json.loads(request.body or b"{}")
        except ValueError:
            continue
        if isinstance(body, dict):
            secrets.update(str(v) for k, v in body.items() if k in SECRET_KEYS and v)
    text = "\n".join(record.getMessage() + "\n" + (logging.Formatter().formatException(record.exc_info)
                                                   if record.exc_info else "") for record in caplog.records)
    leaked = sorted(secret for secret in secrets if secret in text)
    assert not leaked, f"secrets in the log: {leaked}"


HANDLER_START = {"flow_active": False, "mode": "code", "state_expected": None, "auth_code": None, "result": None,
                 "auth_error": None}


@pytest.fixture(autouse=True)
def idle_signin(quorvan):
    """Each test starts and leaves the sign-in state as the start-up made it: no flow held,
    no Apple sign-in pending, the server client signed out."""
    handler, client = quorvan.OAuth_Callback_Local_Handler, quorvan.api_client
    client_fields = {name: getattr(client, name) for name in ("access_token", "refresh_token") if hasattr(client, name)}
    signed_out = not client.token_manager.access_token
    yield
    handler.end_flow()
    for name, value in HANDLER_START.items():
        setattr(handler, name, value)
    quorvan.IOSMobileOAuth._active_instance = None
    if signed_out:
        client.token_manager.clear_tokens()
    for name, value in client_fields.items():
        setattr(client, name, value)


@pytest.fixture
def table(quorvan):
    """A table screen whose message line keeps the history of its texts."""
    return table_screen(quorvan)


@pytest.fixture
def signed_in(quorvan, secrets, monkeypatch):
    """on_login_success replaced by a recorder that posts its welcome text, as the account
    dialogs do; its calls are (answer, thread name, LOGGED_IN_METHOD at the call)."""
    import threading

    from kivy.clock import Clock
    calls = []

    def on_login_success(response):
        secrets.update(str(response.get(k)) for k in ("access_token", "refresh_token") if response.get(k))
        calls.append((response, threading.current_thread().name, quorvan.LOGGED_IN_METHOD))
        label = quorvan.GameScreen.game_app.root.message_label
        Clock.schedule_once(lambda dt: setattr(label, "text", "Welcome back"), 0)
    monkeypatch.setattr(quorvan, "on_login_success", on_login_success, raising=False)
    return calls


@pytest.fixture
def endpoints(quorvan, site_server, monkeypatch):
    """The sign-in endpoints on the stand-ins; the provider pages sign the user in."""
    monkeypatch.setattr(quorvan, "GOOGLE_AUTH_ENDPOINT", site_server.google_auth_endpoint, raising=False)
    monkeypatch.setattr(quorvan, "APPLE_WEB_START_ENDPOINT", site_server.apple_start_endpoint, raising=False)
    yield site_server
    site_server.world.provider_refusal = None


@pytest.fixture
def browser(quorvan, secrets, endpoints, monkeypatch):
    fake = Browser(secrets)
    monkeypatch.setattr(quorvan, "open_urls", fake, raising=False)
    yield fake
    fake.wait()
