import logging
import time

import jwt
import pytest

from QuorvCode.services import tokenstore as tokenstore_module
from QuorvCode.services.tokenstore import _testing

NOW = 1_900_000_000


@pytest.fixture
def tokenstore():
    return tokenstore_module


@pytest.fixture
def frozen_time(monkeypatch):
    """The clock stands still at NOW, so expiry boundaries are exact."""
    monkeypatch.setattr(time, "time", lambda: NOW + 0.75)
    return NOW


@pytest.fixture
def make_jwt():
    """An HS256 token from PyJWT, signed with a key the client never knows."""
    def make(exp=None, key="not-the-server-key", **claims):
        if exp is not None:
            claims["exp"] = exp
        return jwt.encode(claims, key.ljust(32, "x"), algorithm="HS256")
    return make


@pytest.fixture
def quorvan_log(caplog):
    """Records of the logger "quorvan" from DEBUG up."""
    caplog.set_level(logging.DEBUG, logger="quorvan")

    def records(level=None):
        return [(r.levelname, r.getMessage()) for r in caplog.records
                if r.name == "quorvan" and (level is None or r.levelname == level)]

    records.caplog = caplog
    return records


@pytest.fixture
def android(tokenstore, monkeypatch, tmp_path, user_home):
    """The module as it runs on Android, over the in-memory key store. The home directory is
    a temporary one, so a store that wrongly takes the desktop path cannot touch the real one."""
    from QuorvCode import savedata

    data_dir = tmp_path / "android-data"
    monkeypatch.setattr(savedata, "_SAVEDIR", data_dir)
    monkeypatch.setattr(tokenstore, "ensure_dir", savedata.ensure_dir, raising=False)
    keystore = _testing.FakeAndroidKeyStore()
    storage = _testing.android_storage_over(keystore)
    monkeypatch.setattr(tokenstore, "platform", "android")
    monkeypatch.setattr(tokenstore, "android_storage", storage)
    storage.keystore = keystore
    storage.data_dir = data_dir
    return storage


@pytest.fixture
def ios(tokenstore, monkeypatch, user_home):
    """The module as it runs on iOS, over the in-memory keychain, with a temporary home directory."""
    fake = _testing.FakeKeychain()
    keychain = _testing.keychain_over(fake, service="Quorvan", logger=tokenstore.logger)
    monkeypatch.setattr(tokenstore, "platform", "ios")
    monkeypatch.setattr(tokenstore, "ios_kc", keychain)
    keychain_fake = fake
    return keychain_fake
