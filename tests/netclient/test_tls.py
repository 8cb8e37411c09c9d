"""TLS: the CA bundle the environment names is the one trusted; a failed handshake is a connection error."""
import datetime
import ipaddress
import ssl

import certifi
import pytest
from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID

from support.http_standin import StandinServer


@pytest.fixture(scope="module")
def certificate(tmp_path_factory):
    """A self-signed certificate for 127.0.0.1: (certificate file, key file)."""
    key = ec.generate_private_key(ec.SECP256R1())
    name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "quorvan stand-in")])
    now = datetime.datetime.now(datetime.timezone.utc)
    cert = (x509.CertificateBuilder().subject_name(name).issuer_name(name).public_key(key.public_key())
            .serial_number(x509.random_serial_number())
            .not_valid_before(now - datetime.timedelta(minutes=5)).not_valid_after(now + datetime.timedelta(days=1))
            .add_extension(x509.SubjectAlternativeName([x509.IPAddress(ipaddress.ip_address("127.0.0.1"))]), False)
            .add_extension(x509.BasicConstraints(ca=True, path_length=None), True)
            .sign(key, hashes.SHA256()))
    folder = tmp_path_factory.mktemp("tls")
    cert_file, key_file = folder / "cert.pem", folder / "key.pem"
    cert_file.write_bytes(cert.public_bytes(serialization.Encoding.PEM))
    key_file.write_bytes(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                           serialization.NoEncryption()))
    return cert_file, key_file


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
