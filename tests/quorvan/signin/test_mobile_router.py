"""The mobile browser sign-ins: what a start opens and remembers, and what each redirect
address gives back and leaves pending."""
from urllib.parse import parse_qsl, urlsplit

import pytest

CLIENT_ID = "123-abc.apps.googleusercontent.com"
SCHEME = "com.googleusercontent.apps.123-abc"


@pytest.fixture
def opened(quorvan, monkeypatch, secrets):
    urls = []

    def open_urls(url):
        urls.append(url)
        secrets.update(v for k, v in parse_qsl(urlsplit(url).query) if k in ("state", "mobile_state", "code_challenge"))
    monkeypatch.setattr(quorvan, "open_urls", open_urls, raising=False)
    monkeypatch.setattr(quorvan, "GOOGLE_AUTH_ENDPOINT", "https://accounts.example/auth", raising=False)
    return urls


@pytest.fixture
def router(quorvan, opened, secrets):
    router = quorvan.MobileOAuth(backend_base="https://site.example//")
    yield router
    for record in [router.pending or {}]:
        secrets.update(str(v) for k, v in record.items() if k in ("state", "code_verifier"))


def test_construction(quorvan):
    router = quorvan.MobileOAuth("https://site.example///")
    assert (router.backend_base, router.pending, router._oauth_in_progress) == ("https://site.example", None, False)
    with pytest.raises(TypeError):
        quorvan.MobileOAuth(backend_base=b"https://site.example")


def test_google_start_opens_the_authorization_page_and_remembers_the_flow(quorvan, router, opened, secrets):
    assert router.start_google_login_mobile(platform="Android", client_id=CLIENT_ID) == {"ok": True}
    pending = router.pending
    secrets.update({pending["state"], pending["code_verifier"]})
    assert list(pending) == ["provider", "platform", "client_id", "state", "code_verifier", "redirect_uri"]
    assert (pending["provider"], pending["platform"], pending["client_id"]) == ("google", "android", CLIENT_ID)
    assert pending["redirect_uri"] == SCHEME + ":/oauth2redirect"
    assert len(pending["state"]) == 22 and len(pending["code_verifier"]) == 43
    address, = opened
    assert address.startswith("https://accounts.example/auth?client_id=123-abc.apps.googleusercontent.com"
                              "&redirect_uri=com.googleusercontent.apps.123-abc%3A%2Foauth2redirect&response_type=code"
                              "&scope=openid+email+profile&state=" + pending["state"])
    query = parse_qsl(urlsplit(address).query)
    assert [k for k, _ in query] == ["client_id", "redirect_uri", "response_type", "scope", "state", "code_challenge",
                                     "code_challenge_method", "prompt"]
    assert dict(query)["code_challenge"] == quorvan._b64url(__import__("hashlib").sha256(
        pending["code_verifier"].encode()).digest())
    assert router._oauth_in_progress is True


def test_apple_start_opens_the_sites_start_page(quorvan, router, opened, secrets):
    assert router.start_apple_login_mobile(platform="IOS") == {"ok": True}
    pending = router.pending
    secrets.add(pending["state"])
    assert pending == {"provider": "apple", "platform": "ios", "state": pending["state"]}
    assert opened == [f"https://site.example/account/apple/start/?platform=ios&mobile_state={pending['state']}"]


def test_an_unsupported_platform_changes_nothing(quorvan, router, opened):
    router.start_apple_login_mobile(platform="android")
    before = dict(router.pending)
    opened.clear()
    assert router.start_google_login_mobile(platform="desktop", client_id=CLIENT_ID) == {"error": "unsupported_platform"}
    assert router.start_apple_login_mobile(platform="web") == {"error": "unsupported_platform"}
    assert (router.pending, opened) == (before, [])
    with pytest.raises(TypeError):
        router.start_google_login_mobile(platform="android", client_id=None)


# Each row: the flow started first ("google", "apple", "both", or none), the redirect
# ("{g}"/"{a}": the pending Google/Apple state), the record given back, and what stays pending.
ROUTES = [
    ("google", "{s}:/oauth2redirect?code=c-1&state={g}", {"provider": "google", "code": "c-1", "code_verifier": "{v}",
                                                          "redirect_uri": "{s}:/oauth2redirect"}, None),
    ("google", "{s}:/oauth2redirect?error=access_denied&code=c-1&state={g}", {"provider": "google", "error": "access_denied"}, None),
    ("google", "{s}:/oauth2redirect?code=c-1&state=", {"provider": "google", "error": "missing_code_or_state"}, "google"),
    ("google", "{s}:/oauth2redirect?state={g}", {"provider": "google", "error": "missing_code_or_state"}, "google"),
    ("google", "{s}:/oauth2redirect?code=c-1&state=forged", {"provider": "google", "error": "state_mismatch"}, None),
    ("google", "{s}:/oauth2redirect/?code=c-1&state={g}", {"error": "unexpected_redirect"}, "google"),
    ("google", "other.app:/oauth2redirect?code=c-1&state={g}", {"error": "unexpected_google_redirect"}, "google"),
    ("google", "{s}://host/oauth2redirect?code=c-1&state={g}", {"provider": "google", "code": "c-1",
                                                                "code_verifier": "{v}", "redirect_uri": "{s}:/oauth2redirect"}, None),
    (None, "other.app:/oauth2redirect?code=c-1", {"error": "no_pending_google_login"}, None),
    ("apple", "{s}:/oauth2redirect?code=c-1&state={a}", {"error": "no_pending_google_login"}, "apple"),
    ("apple", "quorvan:/appleauth?apple_login_ticket=t-1&state={a}", {"provider": "apple", "apple_login_ticket": "t-1",
                                                                      "state": "{a}"}, None),
    ("apple", "QUORVAN:/appleauth/done?apple_login_ticket=t-1&state={a}", {"provider": "apple",
                                                                           "apple_login_ticket": "t-1", "state": "{a}"}, None),
    ("apple", "quorvan://appleauth?apple_login_ticket=t-1&state={a}", {"error": "unexpected_redirect"}, "apple"),
    ("apple", "quorvan:/appleauth?state={a}", {"provider": "apple", "error": "missing_apple_login_ticket"}, "apple"),
    ("apple", "quorvan:/appleauth?apple_login_ticket=t-1", {"provider": "apple", "error": "state_mismatch"}, None),
    ("apple", "quorvan:/appleauth?apple_login_ticket=t-1&state=forged", {"provider": "apple", "error": "state_mismatch"}, None),
    ("apple", "quorvan:/appleauth?error=user_cancelled&apple_login_ticket=t-1", {"provider": "apple", "error": "user_cancelled"}, None),
    ("google", "quorvan:/appleauth?apple_login_ticket=t-1&state={g}", {"provider": "apple", "error": "state_mismatch"}, None),
    (None, "https://site.example/callback?code=c-1", {"error": "unexpected_redirect"}, None),
]


@pytest.mark.parametrize("started, address, record, left", ROUTES)
def test_redirects(quorvan, router, secrets, started, address, record, left):
    secrets.update({"c-1", "t-1"})
    states = {}
    if started in ("google", "both"):
        router.start_google_login_mobile(platform="android", client_id=CLIENT_ID)
        states.update(g=router.pending["state"], v=router.pending["code_verifier"])
    if started in ("apple", "both"):
        router.start_apple_login_mobile(platform="android")
        states["a"] = router.pending["state"]
    fill = dict(states, s=SCHEME)
    before = router.pending
    got = router.handle_redirect_url(address.format(**fill))
    assert got == {k: v.format(**fill) for k, v in record.items()}
    assert list(got) == list(record)
    if left is None:
        assert router.pending is None
    else:
        assert router.pending is before and router.pending["provider"] == left


def test_an_incomplete_google_redirect_leaves_the_flow_for_the_complete_one(quorvan, router, secrets):
    router.start_google_login_mobile(platform="ios", client_id=CLIENT_ID)
    state = router.pending["state"]
    secrets.add("c-2")
    assert router.handle_redirect_url(f"{SCHEME}:/oauth2redirect?code=c-2&state=")["error"] == "missing_code_or_state"
    assert router.handle_redirect_url(f"{SCHEME}:/oauth2redirect?code=c-2&state={state}")["code"] == "c-2"
    assert router.handle_redirect_url(f"{SCHEME}:/oauth2redirect?code=c-2&state={state}") == {
        "error": "no_pending_google_login"}


def test_a_second_start_outdates_the_first_flows_redirect(quorvan, router, secrets):
    router.start_google_login_mobile(platform="android", client_id=CLIENT_ID)
    first = router.pending["state"]
    router.start_google_login_mobile(platform="android", client_id=CLIENT_ID)
    secrets.update({first, "c-3"})
    assert router.handle_redirect_url(f"{SCHEME}:/oauth2redirect?code=c-3&state={first}") == {
        "provider": "google", "error": "state_mismatch"}
    assert router.handle_redirect_url(f"{SCHEME}:/oauth2redirect?code=c-3&state={first}") == {
        "error": "no_pending_google_login"}


def test_an_address_the_parser_refuses_raises_to_the_caller(quorvan, router):
    with pytest.raises(ValueError):
        router.handle_redirect_url("quorvan://[unclosed/appleauth?apple_login_ticket=t")
