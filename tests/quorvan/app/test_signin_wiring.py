"""What exists for sign-in once the module has loaded, on the desktop and on Android."""
import pytest

ANDROID = """
import sys, types, kivy.utils
sys.path.insert(0, "tests")
for name in ("savedata", "resfinder", "widgetset", "cardrules", "layoutboot", "services.tokenstore",
             "services.netclient", "services.sockethub"):
    __import__("QuorvCode." + name)
from support.bridges import AndroidBridge
bridge = AndroidBridge()
bridge.classes["org.quorvan.ads.AdGate"] = types.SimpleNamespace(initialize=lambda debug_eea: None)
sys.modules.update(bridge.modules())
kivy.utils.platform = "android"
"""

REPORT = """
report(client_id=quorvan.google_client_id, schemes=sorted(quorvan.allowed_schemes),
       scheme=getattr(quorvan, "google_scheme", None), has_scheme=hasattr(quorvan, "google_scheme"),
       google=quorvan.GOOGLE_AUTH_ENDPOINT, apple=quorvan.APPLE_WEB_START_ENDPOINT, last=quorvan._last_deeplink,
       apple_oauth=quorvan.apple_oauth)
"""


def test_the_desktop_has_the_endpoints_and_no_mobile_receivers(quorvan):
    assert quorvan.GOOGLE_AUTH_ENDPOINT == "https://accounts.google.com/o/oauth2/v2/auth"
    assert quorvan.APPLE_WEB_START_ENDPOINT == "https://quorvan.invalid/account/apple/start/"
    assert quorvan.mobile_oauth is None and quorvan.apple_oauth is None and quorvan._last_deeplink is None
    assert not [name for name in ("google_client_id", "allowed_schemes", "google_scheme", "dl_intent")
                if hasattr(quorvan, name)]


def test_the_apple_start_page_does_not_follow_the_site_address(quorvan, site_server):
    assert quorvan.SITE_BASE_URL == site_server.url
    assert not quorvan.APPLE_WEB_START_ENDPOINT.startswith(site_server.url)


@pytest.mark.parametrize("client_id, scheme", [
    ("123-abc.apps.googleusercontent.com", "com.googleusercontent.apps.123-abc"),
    ("quorvan-android-id", "com.googleusercontent.apps.quorvan-android-id"),
])
def test_android_accepts_the_google_scheme_of_the_client_id(run_startup, site_server, client_id, scheme):
    site_server.script("GET", "/auth/gclientid/android/", json={"google_client_id": client_id})
    run = run_startup(REPORT, before_import=ANDROID)
    assert run.returncode == 0, run.import_error
    assert run["client_id"] == client_id and run["scheme"] == scheme
    assert run["schemes"] == sorted(["quorvan", scheme])
    assert run["apple_oauth"] is None and run["last"] is None


@pytest.mark.parametrize("web_base, reply", [(None, None), (..., {"google_client_id": ""}),
                                             (..., {"detail": "not found"})])
def test_android_without_a_client_id_accepts_only_its_own_scheme(run_startup, site_server, web_base, reply):
    if reply is not None:
        site_server.script("GET", "/auth/gclientid/android/", json=reply,
                           status=200 if "google_client_id" in reply else 404)
    run = run_startup(REPORT, before_import=ANDROID, web_base=web_base)
    assert run.returncode == 0, run.import_error
    assert run["client_id"] in (None, "") and run["schemes"] == ["quorvan"] and run["has_scheme"] is False
