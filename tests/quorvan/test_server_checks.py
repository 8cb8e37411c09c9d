"""The reachability check, the version fetch and comparison, and the CA bundle set-up."""
import logging
import os
import ssl
import time

import pytest

from support.http_standin import Reply, StandinServer, gzip_bomb, unused_port
from support.certificates import self_signed_certificate


@pytest.fixture
def site(quorvan, http_standin, monkeypatch):
    """An empty stand-in as the site: the checks read SITE_BASE_URL when they run."""
    monkeypatch.setattr(quorvan, "SITE_BASE_URL", http_standin.url)
    return http_standin


@pytest.mark.parametrize("reply, healthy", [
    (Reply(json={"status": "ok"}), True),
    (Reply(json={"status": "ok", "db": "up"}), True),
    (Reply(json={"status": "OK"}), False),
    (Reply(json={"state": "ok"}), False),
    (Reply(json=["ok"]), False),
    (Reply(body=b"ok"), False),
    (Reply(body=b"[" * 100_000 + b"]" * 100_000), False),  # nested deeper than json reads
    (Reply(status=204), False),
    (Reply(status=500, json={"status": "ok"}), False),
    (Reply(drop=True), False),
])
def test_health_answers(quorvan, site, reply, healthy):
    site.script("GET", "/health/", reply)
    assert quorvan.is_connected() is healthy
    assert [r.path for r in site.requests] == ["/health/"]


def test_a_silent_server_is_unreachable_after_the_time_out(quorvan, site):
    site.script("GET", "/health/", Reply(json={"status": "ok"}, delay=2.0))
    assert quorvan.is_connected(timeout=0.3) is False


def test_a_dripping_health_answer_is_unreachable_within_the_limit(quorvan, site):
    started = time.monotonic()
    site.script("GET", "/health/", Reply(json={"status": "ok", "padding": "x" * 120}, drip=0.5))  # for a minute
    assert quorvan.is_connected() is False
    assert time.monotonic() - started < 9  # the 3 s limit, not the minute the server would take


@pytest.mark.parametrize("base", [None, "not an address", "https://quorvan.invalid"],
                         ids=["closed port", "not an address", "unresolvable"])
def test_no_server_at_all_is_unreachable(quorvan, monkeypatch, base):
    base = base or f"http://127.0.0.1:{unused_port()}"
    monkeypatch.setattr(quorvan, "SITE_BASE_URL", base)
    assert quorvan.is_connected() is False


@pytest.mark.parametrize("reply, version", [
    (Reply(body=b"1.2.0\n"), "1.2.0"),
    (Reply(body=b"  2.0 \r\n"), "2.0"),
    (Reply(body=b""), ""),
    (Reply(body="1.3-\u03b2".encode("utf-8")), "1.3-\u03b2"),
    (Reply(status=204), ""),
])
def test_version_text_is_the_stripped_body(quorvan, http_standin, reply, version):
    http_standin.script("GET", "/version/", reply)
    assert quorvan.fetch_server_version(http_standin.url + "/version/") == version


@pytest.mark.parametrize("reply", [Reply(status=404, body=b"1.2"), Reply(status=301, body=b"1.2"),
                                   Reply(body=b"\xff\xfe1.2"), Reply(drop=True), gzip_bomb()])
def test_version_failures_give_nothing_and_a_warning(quorvan, http_standin, reply, caplog):
    http_standin.script("GET", "/version/", reply)
    with caplog.at_level(logging.WARNING, logger="quorvan"):
        assert quorvan.fetch_server_version(http_standin.url + "/version/") is None
    assert [r.getMessage() for r in caplog.records if r.name == "quorvan"] == ["Version check failed."]


def test_the_version_fetch_trusts_only_the_certifi_bundle(quorvan, tmp_path, monkeypatch):
    certificate = self_signed_certificate(tmp_path)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(*certificate)
    server = StandinServer(ssl_context=context)
    try:
        server.script("GET", "/version/", body=b"9.9", repeat=True)
        server.script("GET", "/health/", json={"status": "ok"}, repeat=True)
        monkeypatch.setenv("REQUESTS_CA_BUNDLE", str(certificate[0]))
        monkeypatch.setattr(quorvan, "SITE_BASE_URL", server.url)
        assert quorvan.is_connected() is True  # the health check trusts the configured bundle
        assert quorvan.fetch_server_version(server.url + "/version/") is None
        assert server.requests == [r for r in server.requests if r.path == "/health/"]
    finally:
        server.close()


def test_the_version_fetch_reads_a_certifi_bundle_in_a_folder_named_in_another_encoding(quorvan, tmp_path,
                                                                                        monkeypatch):
    certificate = self_signed_certificate(tmp_path)
    folder = os.fsdecode(os.fsencode(str(tmp_path)) + b"/b\xfcndel")
    os.mkdir(folder)
    bundle = os.path.join(folder, "cacert.pem")
    with open(certificate[0], "rb") as source, open(bundle, "wb") as target:
        target.write(source.read())
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(*certificate)
    server = StandinServer(ssl_context=context)
    try:
        server.script("GET", "/version/", body=b"9.9")
        import certifi
        monkeypatch.setattr(certifi, "where", lambda: bundle)
        assert quorvan.fetch_server_version(server.url + "/version/") == "9.9"
    finally:
        server.close()


@pytest.mark.parametrize("requests_bundle, curl_bundle, shown", [
    ("server", None, True),
    (None, "server", True),
    ("certifi", "server", False),  # REQUESTS_CA_BUNDLE decides, as for the game's calls
])
def test_pictures_trust_the_bundle_of_the_games_other_calls(quorvan, clock, tmp_path, monkeypatch, requests_bundle,
                                                            curl_bundle, shown):
    import certifi

    from widgetset.helpers import write_png
    certificate = self_signed_certificate(tmp_path)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(*certificate)
    server = StandinServer(ssl_context=context)
    bundles = {"server": str(certificate[0]), "certifi": certifi.where(), None: None}
    try:
        picture = write_png(tmp_path / "picture.png", 5, 3)
        with open(picture, "rb") as served:
            server.script("GET", "/avatar.png", body=served.read(), headers={"Content-Type": "image/png"})
        fallback = write_png(tmp_path / "fallback.png", 8, 8)
        monkeypatch.setenv("SSL_CERT_FILE", certifi.where())  # as the start-up leaves it
        for name, bundle in (("REQUESTS_CA_BUNDLE", requests_bundle), ("CURL_CA_BUNDLE", curl_bundle)):
            if bundle is None:
                monkeypatch.delenv(name, raising=False)
            else:
                monkeypatch.setenv(name, bundles[bundle])
        image = quorvan.RobustImage(source=server.url + "/avatar.png", fallback_source=fallback, nocache=True)
        end = time.monotonic() + 10
        while image.texture is None or tuple(image.texture.size) not in ((5, 3), (8, 8)):
            assert time.monotonic() < end, "the picture neither came nor fell back"
            time.sleep(0.01)
            clock.step(0.02)
        assert tuple(image.texture.size) == ((5, 3) if shown else (8, 8))
    finally:
        server.close()


@pytest.mark.parametrize("app_version, server_version, newer", [
    ("1.1", "1.2", True),
    ("1.1", "1.1.0", False),
    ("1.1.0", "1.1.0.7", False),
    ("1.9", "1.10", True),
    ("1.2", "1.1", False),
    ("1.1", "1.1", False),
    ("1.1", "1.1.rc", True),
])
@pytest.mark.parametrize("language, notice", [
    ("ENG", "Current version {app}. A new version {server} is available for update."),
    ("CHN", "当前版本{app}，有新版本 {server} 可以更新。"),
])
def test_the_version_notice_appears_only_for_a_newer_server_version(quorvan, monkeypatch, caplog, app_version,
                                                                     server_version, newer, language, notice):
    monkeypatch.setattr(quorvan, "APP_VERSION", app_version)
    monkeypatch.setattr(quorvan, "language", language)
    monkeypatch.setattr(quorvan, "app_version_msg", "earlier notice")
    with caplog.at_level(logging.INFO, logger="quorvan"):
        quorvan.version_message(server_version)
    expected = notice.format(app=app_version, server=server_version) if newer else "earlier notice"
    assert quorvan.app_version_msg == expected
    logged = [r.getMessage() for r in caplog.records if r.name == "quorvan"]
    assert logged == ([expected] if newer else ["App is up to date."])


def test_ca_bundle_variables_are_set_only_when_unset(quorvan, monkeypatch):
    import certifi
    monkeypatch.setenv("SSL_CERT_FILE", "/etc/chosen.pem")
    monkeypatch.delenv("REQUESTS_CA_BUNDLE", raising=False)
    quorvan.ensure_ca_bundle()
    assert os.environ["SSL_CERT_FILE"] == "/etc/chosen.pem"
    assert os.environ["REQUESTS_CA_BUNDLE"] == certifi.where()


def test_a_failing_ca_bundle_lookup_is_logged_and_ignored(quorvan, monkeypatch, caplog):
    import certifi

    def broken():
        raise OSError("bundle gone")
    monkeypatch.setattr(certifi, "where", broken)
    monkeypatch.delenv("SSL_CERT_FILE", raising=False)
    with caplog.at_level(logging.WARNING, logger="quorvan"):
        quorvan.ensure_ca_bundle()
    assert "ensure_ca_bundle failed: bundle gone" in [r.getMessage() for r in caplog.records]
    assert "SSL_CERT_FILE" not in os.environ


def test_the_presence_manager_is_created_with_its_arguments_and_not_started(quorvan):
    manager = quorvan.ws_mgr
    assert isinstance(manager, quorvan.PresenceWebSocketManager)
    assert manager.api_client is quorvan.api_client and manager.device_id == quorvan.INSTALL_ID
    assert (manager.ws_path, manager.ping_interval, manager._session_id) == ("/ws/presence/", 30, None)
    assert quorvan.table_ws is None
