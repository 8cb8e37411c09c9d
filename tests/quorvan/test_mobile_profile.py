"""Start-ups on Android and iOS, over fakes of the platform bridges. The sibling modules load
as on the desktop first; then the toolkit's platform name says "android" or "ios"."""
import pytest

AS_MOBILE = """
import sys, types, kivy.utils
for name in ("savedata", "resfinder", "widgetset", "cardrules", "layoutboot", "services.tokenstore",
             "services.netclient", "services.sockethub"):
    __import__("QuorvCode." + name)
bridge_calls = []
def module(name, **members):
    fake = types.ModuleType(name)
    fake.__dict__.update(members)
    sys.modules[name] = fake
ads = types.SimpleNamespace(initialize=lambda debug: bridge_calls.append(("initialize", debug)))
"""

ANDROID = AS_MOBILE + """
class Configuration:
    smallestScreenWidthDp = {width}
class Activity:
    def getResources(self):
        return types.SimpleNamespace(getConfiguration=lambda: Configuration())
    def getIntent(self):
        return types.SimpleNamespace(getData=lambda: None)
classes = {{"org.kivy.android.PythonActivity": types.SimpleNamespace(mActivity=Activity()),
            "org.quorvan.ads.AdGate": ads}}
module("jnius", autoclass=lambda name: classes[name])
module("android")
module("android.activity", bind=lambda on_new_intent=None: None)
kivy.utils.platform = "android"
"""

IOS = AS_MOBILE + """
class Device:
    {idiom}
classes = {{"NSUserDefaults": types.SimpleNamespace(), "UIDevice": types.SimpleNamespace(currentDevice=Device),
            "QuorvanAdGate": ads}}
module("pyobjus", autoclass=lambda name: classes[name])
kivy.utils.platform = "ios"
"""

REPORT = """
type(quorvan.Window).size = property(lambda window: (2 * quorvan.INITIAL_WINDOW_SIZE[0], quorvan.INITIAL_WINDOW_SIZE[1]))
quorvan.Window.dispatch("on_resize", 1, 1)
report(resized_scale_x=quorvan.GameScreen.scale_x)
report(device=quorvan.DEVICE_TYPE, scale=quorvan.SIZE_SCALE, mobile=quorvan.IS_MOBILE, android=quorvan.IS_ANDROID,
       ios=quorvan.IS_IOS, no_audio=quorvan.NO_AUDIO_DRIVER, calls=bridge_calls,
       card_height=quorvan.CARD_HEIGHT / quorvan.dp(150 * quorvan.SIZE_SCALE), spacing=quorvan.SPACING_SIZE,
       bound=[n for n in ("autoclass", "PythonActivity", "activity", "resources", "cfg", "NSUserDefaults",
                          "UIDevice", "device", "idiom_attr", "idiom") if hasattr(quorvan, n)])
"""


@pytest.mark.parametrize("width, device, scale", [(499, "phone", 0.5), (500, "tablet", 0.9), (720, "tablet", 0.9)])
def test_android_device_profile(run_startup, width, device, scale):
    run = run_startup(REPORT, before_import=ANDROID.format(width=width), env={"SDL_AUDIODRIVER": "dummy"})
    assert run.returncode == 0, run.import_error
    assert (run["device"], run["scale"], run["mobile"], run["android"], run["ios"]) == (device, scale, True, True,
                                                                                          False)
    assert run["no_audio"] is False  # a phone always has sound, whatever the variable says
    assert run["calls"] == [["initialize", False]]
    assert run["card_height"] == pytest.approx(0.8 if device == "phone" else 1.0)
    assert run["spacing"] == pytest.approx(20 * scale)
    assert run["bound"] == ["autoclass", "PythonActivity", "activity", "resources", "cfg"]
    assert run["resized_scale_x"] == 2.0  # the resize handler is bound on phones too
    assert f"==== Device type: {device}, Mobile: True, Scale factor: {scale} ====" in run.log


@pytest.mark.parametrize("idiom, device", [
    ("def userInterfaceIdiom(self): return 1", "tablet"),
    ("userInterfaceIdiom = 1", "tablet"),
    ("def userInterfaceIdiom(self): return 0", "phone"),
    ("pass", "phone"),
])
def test_ios_device_profile(run_startup, idiom, device):
    run = run_startup(REPORT, before_import=IOS.format(idiom=idiom))
    assert run.returncode == 0, run.import_error
    assert (run["device"], run["mobile"], run["ios"], run["android"]) == (device, True, True, False)
    assert run["calls"] == [["initialize", False]]
    assert run["bound"] == ["autoclass", "NSUserDefaults", "UIDevice", "device", "idiom_attr", "idiom"]


def test_a_failing_bridge_ends_the_start_up(run_startup):
    broken = ANDROID.format(width=600).replace('"org.quorvan.ads.AdGate": ads', '"org.quorvan.ads.AdGate": None')
    run = run_startup(before_import=broken)
    assert run.returncode != 0
    assert "AttributeError" in run.import_error
