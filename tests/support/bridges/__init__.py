"""Fakes of the mobile platform bridges for the main module's tests.

android_bridge, ios_bridge
    Put the fake host in sys.modules and into the module `quorvan` (the fixture of
    tests/quorvan), with PLAT_FORM and the platform flags set as on that platform. Each
    yields the host (android.AndroidHost, ios.IosHost) for the test to drive.
"""
import sys

import pytest

from .android import AndroidHost, BrokenUri, Intent, Uri
from .ios import IosHost, NativeString

__all__ = ["AndroidHost", "BrokenUri", "Intent", "IosHost", "NativeString", "Uri", "android_bridge", "ios_bridge"]


def _as_platform(monkeypatch, quorvan, platform, **names):
    flags = {"PLAT_FORM": platform, "IS_ANDROID": platform == "android", "IS_IOS": platform == "ios",
             "IS_MOBILE": True}
    for name, value in {**flags, **names}.items():
        monkeypatch.setattr(quorvan, name, value, raising=False)


@pytest.fixture
def android_bridge(quorvan, monkeypatch):
    host = AndroidHost()
    monkeypatch.setitem(sys.modules, "android", host.package)
    monkeypatch.setitem(sys.modules, "android.activity", host.activity_module)
    _as_platform(monkeypatch, quorvan, "android", PythonActivity=host.PythonActivity)
    return host


@pytest.fixture
def ios_bridge(quorvan, monkeypatch):
    host = IosHost(quorvan.IOSMobileOAuth)
    monkeypatch.setitem(sys.modules, "pyobjus", host.pyobjus)
    monkeypatch.setitem(sys.modules, "pyobjus.dylib_manager", host.dylib_manager)
    _as_platform(monkeypatch, quorvan, "ios", NSUserDefaults=host.NSUserDefaults, autoclass=host.autoclass)
    return host
