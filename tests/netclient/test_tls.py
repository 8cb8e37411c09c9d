"""TLS: the CA bundle the environment names is the one trusted; a failed handshake is a connection error."""
import ssl

import certifi
import pytest

from support.certificates import self_signed_certificate

from support.http_standin import StandinServer


@pytest.fixture(scope="module")
def certificate(tmp_path_factory):
    return self_signed_certificate(tmp_path_factory.mktemp("tls"))


@pytest.fixture
def tls_server(certificate):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(*certificate)
    server = StandinServer(ssl_context=context)
    server.script("GET", "/api/gameparams/", json={"payload": {"tls": True}}, repeat=True)
    yield server
    server.close()


@pytest.fixture
def tls_client(netclient, tls_server, tokens):
    return netclient.NetClient(base_url=tls_server.url + "/api", token_manager=tokens)


@pytest.mark.parametrize("requests_bundle, curl_bundle, trusted", [
    ("stand-in", None, True),
    (None, "stand-in", True),
    ("", "stand-in", True),                   # an empty setting names nothing
    ("stand-in", certifi.where(), True),      # the first setting wins
    (certifi.where(), "stand-in", False),
])
def test_the_named_bundle_is_trusted(tls_client, certificate, monkeypatch, requests_bundle, curl_bundle, trusted):
    for name, bundle in (("REQUESTS_CA_BUNDLE", requests_bundle), ("CURL_CA_BUNDLE", curl_bundle)):
        if bundle is None:
            monkeypatch.delenv(name, raising=False)
        else:
            monkeypatch.setenv(name, str(certificate[0]) if bundle == "stand-in" else bundle)
    reply = tls_client.request("GET", "/gameparams/")
    if trusted:
        assert (reply.status_code, reply.json()) == (200, {"payload": {"tls": True}})
    else:
        assert (reply.status_code, reply.json()) == (0, {"error": "Connection not available. "})


@pytest.mark.parametrize("bundle", [certifi.where(), None])
def test_an_untrusted_certificate_is_a_connection_error(tls_client, monkeypatch, errors, bundle):
    monkeypatch.delenv("CURL_CA_BUNDLE", raising=False)
    if bundle is None:
        monkeypatch.delenv("REQUESTS_CA_BUNDLE", raising=False)
    else:
        monkeypatch.setenv("REQUESTS_CA_BUNDLE", bundle)
    answer = tls_client.request("GET", "/gameparams/")
    assert (answer.status_code, answer.json()) == (0, {"error": "Connection not available. "})
    assert errors() == ["Connection error: Server is not reachable."]
