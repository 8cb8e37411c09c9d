"""The referral mail: the relaxed encoder, the mail address on each platform (a typed
recipient or "#" cannot change the mail), and the hand-over to each platform's mail client."""
import logging
import sys
import time
import types

import pytest

INJECTIONS = [
    # recipient as typed, as it stands in the address
    ("ada@example.com", "ada@example.com"),
    ("a@b.c?bcc=x@y", "a@b.c%3Fbcc%3Dx@y"),
    ("a@b.c&body=x", "a@b.c%26body%3Dx"),
    ("a@b.c,x@y", "a@b.c%2Cx@y"),
    ("", ""),
]


def test_quote_relaxed_keeps_all_printable_ascii_but_six(fp):
    printable = [chr(c) for c in range(0x20, 0x7F)]
    assert [c for c in printable if fp.quote_relaxed(c) != c] == ["%", "&", "=", "?", "\\", "`"]
    assert [fp.quote_relaxed(c) for c in "%&=?\\`"] == ["%25", "%26", "%3D", "%3F", "%5C", "%60"]


@pytest.mark.parametrize("text, encoded", [
    ("a b\nc", "a b\nc"),
    ("\t\r\x00\x7f", "%09%0D%00%7F"),
    ("é~", "%C3%A9~"),
    ("来", "%E6%9D%A5"),
    ("", ""),
])
def test_quote_relaxed_bytes(fp, text, encoded):
    assert fp.quote_relaxed(text) == encoded
    assert fp.quote_relaxed(text, "") == fp.quote_relaxed(text, safe="/") == encoded


def test_quote_relaxed_arguments(fp):
    assert fp.quote_relaxed("é", "", "latin-1") == "%E9"
    assert fp.quote_relaxed("é=", safe="=é", encoding="ascii", errors="replace") == "%3F="
    assert fp.quote_relaxed(b"a&b\xff") == "a%26b%FF"
    with pytest.raises(UnicodeEncodeError):
        fp.quote_relaxed("é", encoding="ascii")
    with pytest.raises(TypeError):
        fp.quote_relaxed("a", safe=b"/")
    with pytest.raises(TypeError):
        fp.quote_relaxed(b"a", encoding="utf-8")


@pytest.fixture
def mail_log(caplog):
    caplog.set_level(logging.INFO, logger="quorvan")
    return lambda: [r.getMessage() for r in caplog.records if r.name == "quorvan"]


class DesktopOpener:
    """A fake xdg-open, alone on PATH, that writes the arguments it was started with and then
    a marker file (shell built-ins only: nothing else is on its PATH)."""

    RECORDING = '#!/bin/sh\nfor a in "$@"; do printf "%s\\n--\\n" "$a"; done > "$OPENED.args"\n: > "$OPENED"\n'

    def __init__(self, folder, monkeypatch, script=RECORDING):
        self.marker = folder / "opened"
        path = folder / "xdg-open"
        path.write_text(script)
        path.chmod(0o755)
        monkeypatch.setenv("PATH", str(folder))
        monkeypatch.setenv("OPENED", str(self.marker))

    def arguments(self):
        for _ in range(500):
            if self.marker.exists():
                return (self.marker.parent / "opened.args").read_text().split("\n--\n")[:-1]
            time.sleep(0.01)
        raise AssertionError("xdg-open did not run")


@pytest.mark.parametrize("recipient, encoded", INJECTIONS)
def test_desktop_hands_one_encoded_address_to_xdg_open(fp, tmp_path, monkeypatch, mail_log, recipient, encoded):
    opener = DesktopOpener(tmp_path, monkeypatch)
    subject, body = "Invitation from Ada #1\r\nBcc: x@y", "Hi & welcome = 100%?\nSee #2; $(id) `id`"
    assert fp.send_email(recipient, subject, body) is True
    assert opener.arguments() == [
        f"mailto:{encoded}?subject=Invitation from Ada %231  Bcc: x@y"
        "&body=Hi %26 welcome %3D 100%25%3F\nSee %232; $(id) %60id%60"]
    assert mail_log() == [f"send_email() to {recipient} ", "Detected Desktop platform for sending email"]


def test_desktop_reports_a_mail_client_that_cannot_start(fp, tmp_path, monkeypatch):
    DesktopOpener(tmp_path, monkeypatch, script="#!/nonexistent/interpreter\n")
    assert fp.send_email("a@b.c", "s", "b") is False
    monkeypatch.setenv("PATH", str(tmp_path / "nothing-here"))
    assert fp.open_mail_client("a@b.c", "s", "b") is False


@pytest.mark.parametrize("platform", ["linux", "win", "macosx", "Android"])
def test_every_other_platform_takes_the_desktop_way(fp, monkeypatch, platform):
    opened = []
    monkeypatch.setattr(fp, "PLAT_FORM", platform)
    monkeypatch.setattr(fp, "open_mail_client", lambda *args: opened.append(args) or "result")
    assert fp.send_email("a@b.c", "s", "b") == "result" and opened == [("a@b.c", "s", "b")]


class JavaString(str):
    """What the fake bridge makes of java.lang.String(text)."""


def android_bridge(monkeypatch, handles, run_on_ui_thread=None):
    """Fake jnius and android.runnable modules; `handles` are the intent actions some app takes."""
    made, posted, started = [], [], []

    class Intent:
        ACTION_SENDTO, ACTION_SEND = "SENDTO", "SEND"
        EXTRA_SUBJECT, EXTRA_TEXT, EXTRA_EMAIL = "subject", "text", "email"

        def __init__(self, action):
            self.action, self.data, self.type, self.extras = action, None, None, {}
            made.append(self)

        def setData(self, uri):
            self.data = uri

        def setType(self, kind):
            self.type = kind

        def putExtra(self, key, value):
            self.extras[key] = value

        def resolveActivity(self, manager):
            return "app" if self.action in handles else None

        @staticmethod
        def createChooser(intent, title):
            return ("chooser", intent, title)

    activity = types.SimpleNamespace(getPackageManager=lambda: "manager", startActivity=started.append)
    classes = {"android.content.Intent": Intent,
               "android.net.Uri": types.SimpleNamespace(parse=lambda text: ("uri", text)),
               "org.kivy.android.PythonActivity": types.SimpleNamespace(mActivity=activity),
               "java.lang.String": JavaString}
    jnius = types.ModuleType("jnius")
    jnius.autoclass = classes.__getitem__
    jnius.cast = lambda name, obj: obj if name == "android.app.Activity" else None
    runnable = types.ModuleType("android.runnable")
    runnable.run_on_ui_thread = run_on_ui_thread or (lambda task: lambda: posted.append(task))
    monkeypatch.setitem(sys.modules, "jnius", jnius)
    monkeypatch.setitem(sys.modules, "android", types.ModuleType("android"))
    monkeypatch.setitem(sys.modules, "android.runnable", runnable)
    return made, posted, started


@pytest.mark.parametrize("handles, chosen", [({"SENDTO", "SEND"}, 0), ({"SEND"}, 1), (set(), None)])
def test_android_posts_a_mail_intent_to_its_ui_thread(fp, monkeypatch, mail_log, handles, chosen):
    monkeypatch.setattr(fp, "PLAT_FORM", "android")
    made, posted, started = android_bridge(monkeypatch, handles)
    assert fp.send_email("a@b.c?cc=x@y", "Subject", "Body") is True
    assert made == [] and len(posted) == 1
    posted[0]()  # the Android UI thread runs it later
    first = made[0]
    assert (first.action, first.data, first.type) == ("SENDTO", ("uri", "mailto:a@b.c%3Fcc%3Dx@y"), None)
    assert first.extras == {"subject": "Subject", "text": "Body"}
    assert all(type(v) is JavaString for intent in made for v in intent.extras.values() if isinstance(v, str))
    if chosen == 1:
        second = made[1]
        assert (second.action, second.data, second.type) == ("SEND", None, "message/rfc822")
        assert second.extras == {"email": ["a@b.c?cc=x@y"], "subject": "Subject", "text": "Body"}
    assert started == ([] if chosen is None else [("chooser", made[chosen], "Send email with")])
    log = ["send_email() to a@b.c?cc=x@y ", "Detected Android platform for sending email"]
    assert mail_log() == log + (["No email app found on Android device"] if chosen is None else [])


def test_android_reports_a_hand_over_that_fails(fp, monkeypatch, mail_log):
    monkeypatch.setattr(fp, "PLAT_FORM", "android")

    def refuse(task):
        raise RuntimeError("no looper")
    android_bridge(monkeypatch, {"SENDTO"}, run_on_ui_thread=refuse)
    assert fp.send_email("a@b.c", "s", "b") is False
    assert mail_log()[-1] == "Android send failed: no looper"
    monkeypatch.delitem(sys.modules, "jnius")
    monkeypatch.setitem(sys.modules, "jnius", None)
    assert fp.send_email("a@b.c", "s", "b") is False


def ios_bridge(monkeypatch, url_is_nil=False, open_error=None):
    opened = []

    class Application:
        def openURL_options_completionHandler_(self, url, options, handler):
            if open_error:
                raise open_error
            opened.append((url, options, handler))

    classes = {"NSURL": types.SimpleNamespace(URLWithString_=lambda s: None if url_is_nil else ("url", s)),
               "UIApplication": types.SimpleNamespace(sharedApplication=Application),
               "NSDictionary": types.SimpleNamespace(dictionary=dict)}
    pyobjus = types.ModuleType("pyobjus")
    pyobjus.autoclass = classes.__getitem__
    objc_types = types.ModuleType("pyobjus.objc_py_types")
    objc_types.NSString = lambda text: ("ns", text)
    monkeypatch.setitem(sys.modules, "pyobjus", pyobjus)
    monkeypatch.setitem(sys.modules, "pyobjus.objc_py_types", objc_types)
    return opened


@pytest.mark.parametrize("recipient, encoded", INJECTIONS)
def test_ios_opens_a_strictly_encoded_address(fp, monkeypatch, mail_log, recipient, encoded):
    monkeypatch.setattr(fp, "PLAT_FORM", "ios")
    opened = ios_bridge(monkeypatch)
    assert fp.send_email(recipient, "a b", "x\n/#&") is True
    assert opened == [(("url", ("ns", f"mailto:{encoded}?subject=a%20b&body=x%0A%2F%23%26")), {}, None)]
    assert mail_log() == [f"send_email() to {recipient} ", "Detected iOS platform for sending email"]


def test_ios_reports_an_address_it_cannot_open(fp, monkeypatch, capfd):
    monkeypatch.setattr(fp, "PLAT_FORM", "ios")
    opened = ios_bridge(monkeypatch, url_is_nil=True)
    assert fp.send_email("a@b.c", "s", "b") is False and opened == []
    ios_bridge(monkeypatch, open_error=OSError("denied"))
    assert fp.send_email("a@b.c", "s", "b") is False
    assert "OSError: denied" in capfd.readouterr().err
