import base64
import json

import jwt
import pytest


def segment(value):
    raw = value if isinstance(value, bytes) else json.dumps(value).encode()
    return base64.urlsafe_b64encode(raw).rstrip(b"=").decode()


@pytest.fixture
def store(tokenstore, user_home):
    return tokenstore.TokenStore("http://127.0.0.1:9/api")


@pytest.mark.parametrize("token", [
    None, 42, "", "not a jwt", "a.b", "a.b.c.d",
    "####.####.####",
    segment({"alg": "HS256"}) + "." + segment({"exp": 5}) + "=." + "c2ln",  # padded payload
    segment({"alg": "HS256"}) + "." + segment([1, 2]) + ".c2ln",             # payload not an object
    segment([1]) + "." + segment({"exp": 5}) + ".c2ln",                      # header not an object
    segment({"alg": "HS256"}) + "." + segment(b"\xff\xfe{") + ".c2ln",      # payload not JSON
    segment({"alg": "HS256"}) + "." + segment({"exp": 5}) + ".c2ln.extra",
], ids=lambda t: repr(t)[:40])
def test_anything_but_a_jwt_decodes_to_no_claims(store, token):
    assert store.decode_jwt(token) == {}


def test_pyjwt_tokens_give_their_claims_unverified(store, make_jwt, frozen_time):
    now = frozen_time
    claims = {"exp": now - 3600, "user_id": 7, "name": "Zoë"}
    for token in (
        make_jwt(**claims),                                       # signed with a key we never see
        jwt.encode(claims, key=None, algorithm="none"),
        jwt.encode(claims, "k" * 64, algorithm="HS512", headers={"kid": "key-1"}),
    ):
        assert store.decode_jwt(token) == claims            # expired, and still read
        assert store.decode_jwt(token.encode()) == claims


@pytest.mark.parametrize("claims, remaining", [
    ({"exp": 1_900_000_100}, 100),
    ({"exp": 1_900_000_000.5}, 0.5),
    ({}, -1_900_000_000),
    ({"exp": "soon"}, -1_900_000_000),
    ({"exp": None}, -1_900_000_000),
])
def test_remaining_time_is_exp_minus_the_whole_current_second(store, make_jwt, frozen_time, claims, remaining):
    store.access_token = make_jwt(**claims)
    assert store.get_remaining_time() == remaining
    assert type(store.get_remaining_time()) is type(remaining)
    assert store.is_expired() is (remaining <= 0)


def test_a_token_that_is_not_a_jwt_counts_as_expired(store, frozen_time):
    store.access_token = "opaque-token"
    assert store.get_remaining_time() == -frozen_time
    assert store.is_expired() is True


def test_token_attributes_take_text_or_none_only(store):
    store.access_token = "a"
    store.refresh_token = None
    assert (store.access_token, store.get_refresh_token()) == ("a", None)
    with pytest.raises(TypeError):
        store.access_token = 5
