"""Links that end a mobile sign-in: the Android receiver, the iOS roads, normalising,
dropping repeats, routing to the exchanges, and whole mobile sign-ins over the fakes."""
import threading
import types
from urllib.parse import urlsplit

import pytest

from quorvan.signin.flows import get, secret_values, table_screen
from support.bridges import BrokenUri, FakeIntent, NativeString

GOOGLE_PREFIX = "com.googleusercontent.apps."


class Recorder:
    def __init__(self):
        self.calls = []

    def __call__(self, *args):
        self.calls.append((args, threading.current_thread() is threading.main_thread()))


@pytest.fixture
def exchanges(quorvan, monkeypatch):
    """login_with_google and login_with_apple replaced by recorders."""
    recorders = types.SimpleNamespace(google=Recorder(), apple=Recorder())
    monkeypatch.setattr(quorvan, "login_with_google", recorders.google)
    monkeypatch.setattr(quorvan, "login_with_apple", recorders.apple)
    return recorders


class _Bytes(bytes):
    pass


class _Text:
    def __init__(self, result):
        self.result = result

    def UTF8String(self):
        if isinstance(self.result, Exception):
            raise self.result
        return self.result

    def __str__(self):
        return "native-text"


@pytest.mark.parametrize("value, text", [
    (None, None), ("", None), (b"", None), (0, None),
    (b"quorvan:/appleauth?x=1", "quorvan:/appleauth?x=1"),
    (bytearray(b"quorvan:/a"), "quorvan:/a"),
    (_Bytes(b"quorvan:/b"), "quorvan:/b"),
    (b"caf\xff", "caf\ufffd"),
    (NativeString("quorvan:/c?\u00e9"), "quorvan:/c?\u00e9"),
    (_Text("quorvan:/d"), "quorvan:/d"),
    (_Text(bytearray(b"\xffq")), "\ufffdq"),
    (_Text(5), "5"),
    (_Text(RuntimeError("gone")), "native-text"),
    ("quorvan:/appleauth", "quorvan:/appleauth"),
    ("b'quorvan:/appleauth?x=1'", "quorvan:/appleauth?x=1"),
    (str(b"a\nb"), "a\nb"),
    ("b''", ""),
    ("b'\\x'", "\\x"),
])
def test_deeplink_to_pystr(quorvan, value, text):
    assert quorvan.deeplink_to_pystr(value) == text


@pytest.fixture
def ios_listener(quorvan):
    """ios_bind_deeplink_listener, and what it bound taken off the window after the test."""
    window = quorvan.Window
    before = {id(o) for o in window.get_property_observers("on_dropfile")}
    quorvan.ios_bind_deeplink_listener()
    yield
    for observer in [o for o in window.get_property_observers("on_dropfile") if id(o) not in before]:
        window.unbind(on_dropfile=observer.method if hasattr(observer, "method") else observer)
    assert {id(o) for o in window.get_property_observers("on_dropfile")} == before


# --- the Android receiver -------------------------------------------------------------------

@pytest.mark.parametrize("schemes, hosts, address, passes", [
    ({"quorvan"}, None, "QUORVAN:/appleauth?x", True),
    ({"QUORVAN"}, None, "quorvan:/appleauth", False),
    ({"quorvan", GOOGLE_PREFIX + "1"}, set(), "https://evil.example/appleauth", False),
    ({"quorvan", GOOGLE_PREFIX + "1"}, set(), GOOGLE_PREFIX + "1:/oauth2redirect?code=c", True),
    ({"quorvan"}, {"host"}, "quorvan:/appleauth", False),
    (None, {"h:8080"}, "quorvan://h:8080/x", True),
    (None, {"h:8080"}, "quorvan://h/x", False),
    ({"quorvan"}, None, "quorvan://[broken/appleauth", False),
])
def test_allowlist(quorvan, schemes, hosts, address, passes):
    receiver = quorvan.AndroidDeepLinkIntent(on_url=print, allowed_schemes=schemes, allowed_hosts=hosts)
    assert receiver._passes_allowlist(address) is passes
    assert receiver._extract_url_from_intent(FakeIntent(data=address)) == (address if passes else None)


def test_intents_without_a_readable_address_are_ignored(quorvan, caplog):
    receiver = quorvan.AndroidDeepLinkIntent(on_url=print, debug=True)
    assert (receiver.allowed_schemes, receiver.allowed_hosts, receiver._bound) == (set(), set(), False)
    assert receiver._extract_url_from_intent(None) is None
    assert receiver._extract_url_from_intent(FakeIntent()) is None
    assert receiver._extract_url_from_intent(FakeIntent(data="")) is None
    assert receiver._extract_url_from_intent(FakeIntent(data=BrokenUri())) is None
    assert receiver._extract_url_from_intent(FakeIntent(data="https://any.example/x")) == "https://any.example/x"  # no lists
    assert "[AndroidDeepLinkIntent] Failed to extract URL: java.lang.IllegalStateException" in caplog.messages


def test_binding_on_android_delivers_the_launch_link_once_on_the_next_frame(quorvan, on_android, clock, caplog,
                                                                            secrets):
    secrets.add("t-1")
    delivered = Recorder()
    on_android.launched_by("quorvan:/appleauth?apple_login_ticket=t-1&state=s-1")
    receiver = quorvan.AndroidDeepLinkIntent(on_url=delivered, allowed_schemes={"quorvan"}, allowed_hosts=set(),
                                             debug=True)
    receiver.bind()
    assert delivered.calls == [] and receiver._bound and receiver._activity is on_android.activity
    clock.step(0)
    assert delivered.calls == [(("quorvan:/appleauth?apple_login_ticket=t-1&state=s-1",), True)]
    receiver.bind()
    clock.step(0)
    assert len(delivered.calls) == 1 and len(on_android.new_intent_callbacks) == 1
    assert on_android.activity.intent.data.text.startswith("quorvan:")  # the launch intent is not consumed
    assert [m for m in caplog.messages if m.startswith("[AndroidDeepLinkIntent]")] == [
        "[AndroidDeepLinkIntent] Dispatch URL: quorvan:/appleauth",
        "[AndroidDeepLinkIntent] Bound successfully.",
        "[AndroidDeepLinkIntent] Already bound; skipping."]


def test_new_intents_reach_on_url_on_the_ui_thread(quorvan, on_android, clock, caplog, secrets):
    secrets.add("c-2")
    delivered = Recorder()
    receiver = quorvan.AndroidDeepLinkIntent(on_url=delivered, allowed_schemes={"quorvan"}, debug=True)
    receiver.bind()
    clock.step(0)
    assert delivered.calls == []  # started from the launcher
    on_android.deliver("https://evil.example/?code=c-2")
    on_android.deliver("quorvan:/appleauth#code=c-2")
    assert delivered.calls == []
    clock.step(0)
    assert delivered.calls == [(("quorvan:/appleauth#code=c-2",), True)]
    assert "[AndroidDeepLinkIntent] URL rejected by allowlist: https://evil.example/" in caplog.messages


def test_bind_elsewhere_does_nothing(quorvan, caplog, monkeypatch):
    monkeypatch.setattr(quorvan, "PLAT_FORM", "ios")
    receiver = quorvan.AndroidDeepLinkIntent(on_url=print, debug=True)
    receiver.bind()
    assert receiver._bound is False and receiver._activity is None
    assert caplog.messages[-1] == "[AndroidDeepLinkIntent] Not android; bind() no-op."
    quiet = quorvan.AndroidDeepLinkIntent(on_url=print)
    caplog.clear()
    quiet.bind()
    assert caplog.messages == []


def test_a_failing_link_callback_is_logged_and_the_clock_goes_on(quorvan, on_android, clock, caplog):
    def broken(url):
        raise KeyError(url)
    receiver = quorvan.AndroidDeepLinkIntent(on_url=broken)
    receiver._dispatch("quorvan:/appleauth?apple_login_ticket=secret-t")
    clock.step(0)
    clock.step(0)
    assert "Delivering an Android link failed: KeyError" in caplog.messages


# --- routing --------------------------------------------------------------------------------

@pytest.fixture
def fake_router(quorvan, monkeypatch):
    """mobile_oauth answering each address with the record the test gave it."""
    answers = {}
    routed = []

    def handle_redirect_url(url):
        routed.append(url)
        return answers.get(url, {"error": "unexpected_redirect"})
    monkeypatch.setattr(quorvan, "mobile_oauth", types.SimpleNamespace(handle_redirect_url=handle_redirect_url),
                        raising=False)
    return types.SimpleNamespace(answers=answers, routed=routed)


def test_each_link_is_routed_once_and_posted_after_a_tenth_of_a_second(quorvan, table, exchanges, fake_router, clock):
    google = {"provider": "google", "code": "c"}
    apple = {"provider": "apple", "apple_login_ticket": "t"}
    fake_router.answers.update({"g:/oauth2redirect?1": google, "quorvan:/appleauth?2": apple})
    quorvan.on_deep_link_url("ios", b"g:/oauth2redirect?1")
    quorvan.on_deep_link_url("android", "g:/oauth2redirect?1")  # the same link by another road
    clock.step(0.05)
    assert exchanges.google.calls == []
    clock.step(0.06)
    assert exchanges.google.calls == [(("ios", google), True)]
    quorvan.on_deep_link_url("android", "quorvan:/appleauth?2")
    quorvan.on_deep_link_url("android", "g:/oauth2redirect?1")  # the one before the last: routed again
    quorvan.on_deep_link_url("android", "https://unknown.example/")
    quorvan.on_deep_link_url("android", None)
    clock.step(0.11)
    assert exchanges.apple.calls == [(("android", apple), True)]
    assert exchanges.google.calls[1:] == [(("android", google), True)]
    assert fake_router.routed == ["g:/oauth2redirect?1", "quorvan:/appleauth?2", "g:/oauth2redirect?1",
                                  "https://unknown.example/"]
    assert quorvan._last_deeplink == "https://unknown.example/"


def test_a_redirect_before_the_first_screen_waits_for_a_table(quorvan, exchanges, fake_router, clock):
    apple = {"provider": "apple", "error": "state_mismatch"}
    fake_router.answers["quorvan:/appleauth?3"] = apple
    quorvan.GameScreen.game_app = None
    quorvan.on_deep_link_url("android", "quorvan:/appleauth?3")
    for _ in range(5):
        clock.step(0.1)
    assert exchanges.apple.calls == []
    table_screen(quorvan)
    clock.step(0.1)
    clock.step(0.1)
    assert exchanges.apple.calls == [(("android", apple), True)]


def test_a_failing_exchange_is_logged_and_shown(quorvan, table, fake_router, clock, caplog, monkeypatch):
    def broken(platform, record):
        raise RuntimeError("secret-code-9")
    monkeypatch.setattr(quorvan, "login_with_google", broken)
    fake_router.answers["g:/oauth2redirect?5"] = {"provider": "google", "code": "c"}
    quorvan.on_deep_link_url("ios", "g:/oauth2redirect?5")
    clock.step(0.11)
    clock.step(0)
    assert table.text == "Login failed."
    assert "The sign-in exchange failed: RuntimeError" in caplog.messages


def test_an_address_the_parser_refuses_does_not_end_the_game(quorvan, table, exchanges, clock, caplog, secrets,
                                                             ios_listener, monkeypatch):
    monkeypatch.setattr(quorvan, "mobile_oauth", quorvan.MobileOAuth(backend_base="https://site.example"),
                        raising=False)
    secrets.add("stolen-ticket")
    quorvan.on_deep_link_url("android", "quorvan://[oops/appleauth?apple_login_ticket=stolen-ticket")
    quorvan.Window.dispatch("on_dropfile", b"quorvan://[oops/x?apple_login_ticket=stolen-ticket&v=2")
    clock.step(0.11)
    assert exchanges.apple.calls == exchanges.google.calls == []
    assert caplog.messages.count("Handling a sign-in link failed: ValueError") == 2


# --- iOS ------------------------------------------------------------------------------------

def test_the_ios_window_event_routes_links(quorvan, on_ios, ios_listener, table, exchanges, fake_router, clock):
    fake_router.answers["g:/oauth2redirect?6"] = {"provider": "google", "code": "c"}
    fake_router.answers["quorvan:/appleauth?7"] = {"provider": "apple", "apple_login_ticket": "t"}
    quorvan.Window.dispatch("on_dropfile", b"g:/oauth2redirect?6")
    quorvan.Window.dispatch("on_dropfile", b"")
    quorvan.Window.dispatch("on_drop_file", b"quorvan:/appleauth?7", 0, 0)  # what the window sends now
    clock.step(0.11)
    assert exchanges.google.calls == [(("ios", {"provider": "google", "code": "c"}), True)]
    assert exchanges.apple.calls == [(("ios", {"provider": "apple", "apple_login_ticket": "t"}), True)]
    assert fake_router.routed == ["g:/oauth2redirect?6", "quorvan:/appleauth?7"]


@pytest.mark.parametrize("stored, with_table, shown, kept", [
    (None, False, None, None),
    (None, True, "Sign in is canceled or failed. You can continue the game or try again.", None),
    ("quorvan:/appleauth?apple_login_ticket=t", True,
     "Sign in is canceled or failed. You can continue the game or try again.", "quorvan:/appleauth?apple_login_ticket=t"),
])
def test_no_google_link_pending_shows_the_cancel_text(quorvan, on_ios, fake_router, stored, with_table, shown, kept,
                                                      secrets):
    if stored:
        on_ios.user_defaults.values["kivy_pending_deeplink_url"] = stored
    label = None
    if with_table:
        label = table_screen(quorvan)
    else:
        quorvan.GameScreen.game_app = None
    quorvan.ios_consume_pending_deeplink("ios")
    if label is not None:
        assert label.text == shown
    assert on_ios.user_defaults.values.get("kivy_pending_deeplink_url") == kept
    assert [op for op, _ in on_ios.user_defaults.calls] == ["stringForKey_"]
    assert fake_router.routed == []


def test_a_pending_google_link_is_removed_before_it_is_routed(quorvan, on_ios, table, exchanges, fake_router, clock,
                                                              monkeypatch):
    monkeypatch.setattr(quorvan, "language", "CHN")
    link = GOOGLE_PREFIX + "9:/oauth2redirect?code=c&state=s"
    fake_router.answers[link] = {"provider": "google", "code": "c"}

    def routed_after_removal(url):
        assert "kivy_pending_deeplink_url" not in on_ios.user_defaults.values
        assert on_ios.user_defaults.calls[-1] == ("synchronize", None)
        return fake_router.answers[url]
    quorvan.mobile_oauth.handle_redirect_url = routed_after_removal
    on_ios.user_defaults.values["kivy_pending_deeplink_url"] = link
    quorvan.ios_consume_pending_deeplink(platform="ios")
    quorvan.ios_consume_pending_deeplink(platform="ios")
    clock.step(0.11)
    assert exchanges.google.calls == [(("ios", {"provider": "google", "code": "c"}), True)]
    assert table.text == "登录取消了或失败了。您可以继续游戏或再试一次。"  # the second check found nothing


def test_pending_links_are_an_ios_matter(quorvan, on_ios, table):
    on_ios.user_defaults.values["kivy_pending_deeplink_url"] = GOOGLE_PREFIX + "9:/oauth2redirect?code=c"
    quorvan.ios_consume_pending_deeplink("android")
    assert on_ios.user_defaults.calls == [] and table.history == []


# --- whole mobile sign-ins ------------------------------------------------------------------

def provider_redirect(address, secrets):
    """The browser's part: the provider's page answers with a redirect to the app."""
    status, headers, body = get(address)
    assert status == 302, body
    secrets.update(secret_values(headers["location"]))
    return headers["location"]


@pytest.fixture
def android_signin(quorvan, on_android, endpoints, secrets, monkeypatch):
    """The Android start-up's sign-in objects over the fakes and the stand-ins."""
    opened = []
    monkeypatch.setattr(quorvan, "open_urls", lambda url: opened.append(url) or secrets.update(secret_values(url)),
                        raising=False)
    monkeypatch.setattr(quorvan, "mobile_oauth", quorvan.MobileOAuth(backend_base=endpoints.url), raising=False)
    client_id = quorvan.api_client.get_google_client_id("android")
    receiver = quorvan.AndroidDeepLinkIntent(
        on_url=lambda url: quorvan.on_deep_link_url("android", str(url)),
        allowed_schemes={"quorvan", GOOGLE_PREFIX + client_id}, allowed_hosts=set())
    receiver.bind()
    return types.SimpleNamespace(opened=opened, client_id=client_id, host=on_android)


def run_until(clock, done, seconds=10):
    for _ in range(int(seconds / 0.02)):
        clock.step(0.02)
        if done():
            return
        threading.Event().wait(0.005)
    raise AssertionError("not reached")


def test_google_on_android_ends_with_a_new_intent(quorvan, android_signin, table, signed_in, clock, secrets):
    assert quorvan.start_google_login("android", android_signin.client_id) == {"ok": True}
    location = provider_redirect(android_signin.opened[0], secrets)
    assert location.startswith(GOOGLE_PREFIX + android_signin.client_id + ":/oauth2redirect?code=")
    secrets.add(quorvan.mobile_oauth.pending["code_verifier"])
    android_signin.host.deliver(FakeIntent(data=location))
    run_until(clock, lambda: table.history[-1:] == ["Welcome back"])
    assert table.history == ["Login successful.", "Welcome back"]
    assert signed_in[0][2] == "oauth" and quorvan.mobile_oauth.pending is None


def test_apple_on_android_ends_with_a_new_intent(quorvan, android_signin, table, signed_in, clock, secrets):
    assert quorvan.start_apple_login("android") == {"ok": True}
    assert urlsplit(android_signin.opened[0]).path == "/account/apple/start/"
    location = provider_redirect(android_signin.opened[0], secrets)
    assert location.startswith("quorvan:/appleauth?apple_login_ticket=")
    android_signin.host.deliver(FakeIntent(data=location))
    android_signin.host.deliver(FakeIntent(data=location))  # a repeat starts no second exchange
    run_until(clock, lambda: table.history[-1:] == ["Welcome back"])
    clock.step(0.2)
    assert table.history == ["Login successful.", "Welcome back"]
    assert len(signed_in) == 1


def test_a_launch_redirect_before_the_first_screen(quorvan, on_android, endpoints, clock, secrets, monkeypatch):
    """The app was ended while the browser was open: the relaunch carries the Apple redirect,
    which the new start's router cannot match. Its text waits for the first screen."""
    monkeypatch.setattr(quorvan, "mobile_oauth", quorvan.MobileOAuth(backend_base=endpoints.url), raising=False)
    quorvan.GameScreen.game_app = None
    secrets.add("old-ticket")
    on_android.launched_by("quorvan:/appleauth?apple_login_ticket=old-ticket&state=old-state")
    receiver = quorvan.AndroidDeepLinkIntent(on_url=lambda url: quorvan.on_deep_link_url("android", url),
                                             allowed_schemes={"quorvan"})
    receiver.bind()
    for _ in range(10):
        clock.step(0.1)
    label = table_screen(quorvan)
    clock.step(0.1)
    clock.step(0.1)
    assert label.text == "state_mismatch"
