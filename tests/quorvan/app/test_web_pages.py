"""Opening web pages: the platform's means, the cleaned environment of xdg-open, refused
schemes and what the log keeps of an address."""
import json
import logging
import os
import pwd
import time
import webbrowser

import pytest

from support.bridges import FakeIntent

REMOVED = ["LD_LIBRARY_PATH", "LD_PRELOAD", "LD_ASSUME_KERNEL", "LD_AUDIT", "LD_DEBUG", "GIO_EXTRA_MODULES", "GTK_PATH",
           "GI_TYPELIB_PATH", "GDK_PIXBUF_MODULE_FILE", "GDK_PIXBUF_MODULEDIR"]
ADDRESS = "https://example.org:8443/account/start/?state=s3cret&code=c0de#frag"


@pytest.fixture
def browser(monkeypatch):
    """The default web browser, recording what it is asked to open; it is not one that
    webbrowser starts in the background."""
    opened = []
    monkeypatch.setattr(webbrowser, "open", lambda url, new=0, autoraise=True: opened.append((url, new)) or True)
    monkeypatch.setattr(webbrowser, "get", lambda using=None: webbrowser.GenericBrowser("unused"))
    return opened


def recording_program(script, record, name):
    """Writes `script`, a program that writes its process id, argument vector and environment to
    `record` and ends. Returns started(), which waits for that record and returns it."""
    script.write_text(f"""#!{os.sys.executable}
import json, os, sys
with open({str(record)!r} + ".part", "w") as out:
    json.dump({{"pid": os.getpid(), "argv": sys.argv, "env": dict(os.environ)}}, out)
os.rename({str(record)!r} + ".part", {str(record)!r})
""")
    script.chmod(0o755)

    def started():
        deadline = time.monotonic() + 10
        while not record.exists():
            assert time.monotonic() < deadline, f"{name} was not started"
            time.sleep(0.02)
        return json.loads(record.read_text())
    started.path = str(script)
    started.record = record
    return started


@pytest.fixture
def background_browser(tmp_path, monkeypatch):
    """A default browser that webbrowser starts in the background, recording its start."""
    started = recording_program(tmp_path / "background-browser", tmp_path / "browser.json", "the browser")
    monkeypatch.setenv("PATH", str(tmp_path / "nothing"))  # no xdg-open
    monkeypatch.delenv("BROWSER", raising=False)
    webbrowser.register_standard_browsers()
    monkeypatch.setattr(webbrowser, "_browsers", dict(webbrowser._browsers))
    monkeypatch.setattr(webbrowser, "_tryorder", list(webbrowser._tryorder))
    webbrowser.register("background-test", None, webbrowser.BackgroundBrowser([started.path, "--new", "%s"]),
                        preferred=True)
    return started


def child_state(pid):
    """The state letter of this process's child `pid` ("Z" for a zombie), or None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
    except FileNotFoundError:
        return None
    return fields[0] if int(fields[1]) == os.getpid() else None


@pytest.fixture
def desktop(quorvan, monkeypatch):
    for name, value in (("PLAT_FORM", "linux"), ("IS_MOBILE", False), ("IS_ANDROID", False), ("IS_IOS", False)):
        monkeypatch.setattr(quorvan, name, value)


@pytest.fixture
def xdg_open(tmp_path, monkeypatch):
    """A fake xdg-open first on PATH that records its start."""
    folder = tmp_path / "bin"
    folder.mkdir()
    monkeypatch.setenv("PATH", f"{folder}:/usr/bin:/bin")
    return recording_program(folder / "xdg-open", tmp_path / "xdg-open.json", "xdg-open")


def messages(caplog):
    return [record.getMessage() for record in caplog.records if record.name == "quorvan"]


def test_linux_starts_xdg_open_with_the_address_alone_and_a_cleaned_environment(quorvan, desktop, xdg_open, browser,
                                                                                 monkeypatch, caplog):
    for name in REMOVED:
        monkeypatch.setenv(name, "/somewhere")
    monkeypatch.setenv("DISPLAY", ":42")
    monkeypatch.setenv("WAYLAND_DISPLAY", "")
    with caplog.at_level(logging.INFO, logger="quorvan"):
        quorvan.open_urls(ADDRESS)
    seen = xdg_open()
    assert seen["argv"] == [xdg_open.path, ADDRESS]
    assert not set(REMOVED) & set(seen["env"])
    assert seen["env"]["DISPLAY"] == ":42" and seen["env"]["WAYLAND_DISPLAY"] == ""
    assert os.environ["LD_PRELOAD"] == "/somewhere"  # the process keeps its own environment
    assert browser == []
    assert messages(caplog) == ["Opening webpage: https://example.org:8443", f"Using xdg-open at {xdg_open.path}"]


def test_an_address_that_a_shell_would_split_reaches_xdg_open_whole(quorvan, desktop, xdg_open, browser):
    address = "https://example.org/a b;touch /tmp/owned&x=$(id)"
    quorvan.open_urls(address)
    assert xdg_open()["argv"][1:] == [address]


def test_without_xdg_open_the_default_browser_opens_a_new_window(quorvan, desktop, browser, tmp_path, monkeypatch,
                                                                  caplog):
    monkeypatch.setenv("PATH", str(tmp_path))
    with caplog.at_level(logging.INFO, logger="quorvan"):
        quorvan.open_urls(ADDRESS)
    assert browser == [(ADDRESS, 1)]
    assert messages(caplog) == ["Opening webpage: https://example.org:8443"]


def test_xdg_open_that_cannot_start_falls_back_to_the_browser(quorvan, desktop, browser, tmp_path, monkeypatch, caplog):
    broken = tmp_path / "xdg-open"
    broken.write_text("#!/nonexistent/interpreter\n")
    broken.chmod(0o755)
    monkeypatch.setenv("PATH", str(tmp_path))
    with caplog.at_level(logging.INFO, logger="quorvan"):
        quorvan.open_urls(ADDRESS)
    assert browser == [(ADDRESS, 1)]
    assert any(m.startswith("xdg-open failed: ") for m in messages(caplog))


def test_a_failing_browser_is_logged_without_the_query(quorvan, desktop, browser, tmp_path, monkeypatch, caplog):
    def fail(url, new=0, autoraise=True):
        raise webbrowser.Error("no runnable browser")
    monkeypatch.setattr(webbrowser, "open", fail)
    monkeypatch.setenv("PATH", str(tmp_path))
    with caplog.at_level(logging.INFO, logger="quorvan"):
        quorvan.open_urls(ADDRESS)
    assert messages(caplog)[-1] == "webbrowser.open failed for https://example.org:8443: no runnable browser"
    assert not any("s3cret" in m or "c0de" in m for m in messages(caplog))


def test_a_browser_started_in_the_background_gets_the_address_and_leaves_no_zombie(quorvan, desktop,
                                                                                   background_browser):
    quorvan.open_urls(ADDRESS)
    seen = background_browser()
    assert seen["argv"] == [background_browser.path, "--new", ADDRESS]
    deadline = time.monotonic() + 10
    while child_state(seen["pid"]) is not None:
        assert time.monotonic() < deadline, f"the finished browser stays a child in state {child_state(seen['pid'])}"
        time.sleep(0.05)


@pytest.mark.parametrize("address", ["file:///etc/passwd", "smb://server/share", "javascript:alert(1)",
                                     "mailto:someone@example.org", "intent://scan/#Intent;end", "example.org/page", ""])
def test_only_http_and_https_addresses_are_opened(quorvan, desktop, xdg_open, browser, address, caplog):
    with caplog.at_level(logging.INFO, logger="quorvan"):
        quorvan.open_urls(address)
    assert browser == []
    time.sleep(0.2)
    assert not xdg_open.record.exists()
    assert any(r.levelno == logging.WARNING and "Refused" in r.getMessage() for r in caplog.records)


@pytest.mark.parametrize("address, logged", [
    ("HTTP://Example.org/x", "Opening webpage: http://Example.org"),
    ("https://user:password@example.org/x?y=1", "Opening webpage: https://example.org"),
])
def test_scheme_letter_case_and_the_user_part_of_an_address(quorvan, desktop, browser, tmp_path, monkeypatch, caplog,
                                                             address, logged):
    monkeypatch.setenv("PATH", str(tmp_path))
    with caplog.at_level(logging.INFO, logger="quorvan"):
        quorvan.open_urls(address)
    assert browser == [(address, 1)]
    assert messages(caplog) == [logged]


def test_a_platform_name_in_other_letter_case_takes_the_linux_branch(quorvan, desktop, xdg_open, browser,
                                                                      monkeypatch):
    monkeypatch.setattr(quorvan, "PLAT_FORM", "Linux")
    quorvan.open_urls(ADDRESS)
    assert xdg_open()["argv"][1] == ADDRESS and browser == []


def test_ios_opens_through_the_application_object(quorvan, on_ios, browser, caplog):
    with caplog.at_level(logging.INFO, logger="quorvan"):
        quorvan.open_urls(ADDRESS)
    assert on_ios.opened == [(("NSURL", ADDRESS), {}, None)]
    assert browser == []


def test_a_failing_ios_step_ends_the_call_quietly(quorvan, on_ios, browser, caplog):
    on_ios.broken.add("UIApplication")
    with caplog.at_level(logging.INFO, logger="quorvan"):
        quorvan.open_urls(ADDRESS)
    assert browser == [] and on_ios.opened == []
    assert messages(caplog) == ["Opening webpage: https://example.org:8443"]


def test_android_starts_a_view_intent_on_the_activity(quorvan, on_android, browser):
    quorvan.open_urls(ADDRESS)
    [intent] = on_android.activity.started
    assert intent.action == FakeIntent.ACTION_VIEW and intent.getData().toString() == ADDRESS
    assert browser == []


def test_a_failing_android_step_is_logged_and_ends_the_call(quorvan, on_android, browser, caplog):
    on_android.broken.add("android.net.Uri")
    with caplog.at_level(logging.INFO, logger="quorvan"):
        quorvan.open_urls(ADDRESS)
    failure = caplog.records[-1]
    assert failure.getMessage().startswith("Android open_url failed: ") and failure.exc_info
    assert browser == [] and on_android.activity.started == []


@pytest.mark.parametrize("present, absent, expected", [
    ({"PATH": "/opt/bin", "HOME": "/home/x", "LD_PRELOAD": "l.so", "GTK_PATH": "/g"}, [],
     {"PATH": "/opt/bin", "HOME": "/home/x"}),
    ({"HOME": "/home/x"}, ["PATH"], {"PATH": "/usr/bin:/bin", "HOME": "/home/x"}),
    ({"PATH": ""}, ["HOME"], {"PATH": "", "HOME": pwd.getpwuid(os.getuid()).pw_dir}),
])
def test_the_cleaned_environment(quorvan, monkeypatch, present, absent, expected):
    for name in REMOVED + absent:
        monkeypatch.delenv(name, raising=False)
    for name, value in present.items():
        monkeypatch.setenv(name, value)
    monkeypatch.setenv("QUORVAN_KEPT", "yes")
    env = quorvan.clean_env_for_external_gui()
    assert {name: env[name] for name in expected} == expected
    assert env["QUORVAN_KEPT"] == "yes"
    assert not set(REMOVED) & set(env)
    assert all(name not in os.environ for name in absent)
