"""The advertisement bridge forwards to the platform's native class; desktop has none."""
import sys
import types

import pytest

from QuorvCode import adgate

Bridge = adgate.QuorvanAdMobBridge


class NativeAds:
    def __init__(self):
        self.calls = []
        self.answering_true = {"isRewardedShowing", "wasRewardEarned"}

    def __getattr__(self, name):
        def call(*args):
            self.calls.append((name, args))
            return name in self.answering_true
        return call


@pytest.fixture
def on_platform(monkeypatch):
    """on_platform("android") makes the bridge see that platform over a fake native layer."""
    import kivy.utils
    native, looked_up = NativeAds(), []

    def autoclass(name):
        looked_up.append(name)
        return native

    def choose(platform):
        monkeypatch.setattr(kivy.utils, "platform", platform)
        module = types.ModuleType("jnius" if platform == "android" else "pyobjus")
        module.autoclass = autoclass
        monkeypatch.setitem(sys.modules, module.__name__, module)
        return native, looked_up
    return choose


@pytest.mark.parametrize("platform, native_class", [("android", "org.quorvan.ads.AdGate"), ("ios", "QuorvanAdGate")])
def test_calls_reach_the_native_class(on_platform, platform, native_class):
    native, looked_up = on_platform(platform)
    Bridge.initialize(debug_eea=False)
    Bridge.preloadRewarded("unit-r")
    Bridge.preloadInterstitial("unit-i")
    Bridge.showRewarded()
    assert Bridge.isRewardedShowing() is True and Bridge.wasRewardEarned() is True
    Bridge.resetRewardState()
    Bridge.showPrivacyOptionsForm()
    assert native.calls == [("initialize", (False,)), ("preloadRewarded", ("unit-r",)),
                            ("preloadInterstitial", ("unit-i",)), ("showRewarded", ()), ("isRewardedShowing", ()),
                            ("wasRewardEarned", ()), ("resetRewardState", ()), ("showPrivacyOptionsForm", ())]
    assert set(looked_up) == {native_class}


@pytest.mark.parametrize("answer", [True, False])
def test_sign_in_housekeeping_calls_answer_as_the_native_class(on_platform, answer):
    native, _ = on_platform("android")
    native.answering_true = {"isInterstitialReady", "canRequestAds"} if answer else set()
    assert Bridge.isInterstitialReady() is answer
    Bridge.clearInterstitial()
    assert Bridge.canRequestAds() is answer
    assert native.calls == [("isInterstitialReady", ()), ("clearInterstitial", ()), ("canRequestAds", ())]


def test_initialize_takes_its_switch_by_name_only(on_platform):
    on_platform("android")
    with pytest.raises(TypeError):
        Bridge.initialize(False)


def test_desktop_has_no_advertisements(on_platform):
    on_platform("linux")
    with pytest.raises(RuntimeError, match="Android and iOS only"):
        Bridge.initialize(debug_eea=False)
