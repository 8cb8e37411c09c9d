"""The sign-in dialog and the log-out confirmation: which opens, their texts and sizes, the
buttons' handlers, the web page links and the Google and Apple starters."""
import threading
import types

import pytest

from quorvan.popup_desk import texts_of

FORM_TEXTS = {
    "ENG": ["Login/Register to save game data", "Sign In",
            "If not a member yet, please register first \n or sign in with other methods.", "Login with code",
            "Register", "Forgot password", "Sign in with Google", "Sign in with Apple", "How to play", "Game Terms",
            "Delete Account", "Close"],
    "CHN": ["登录/注册 保存游戏数据", "登录", "如果还不是会员，\n请先注册或用其他方式登录。", "验证码登录", "注册", "忘记密码",
            "通过谷歌登录", "通过Apple登录", "游戏规则", "游戏条款", "删除账号", "关闭"],
}


@pytest.mark.parametrize("language", ["ENG", "CHN"])
@pytest.mark.parametrize("device, size, centre_y", [("desktop", (0.7, 0.6), 0.65), ("tablet", (0.7, 0.6), 0.65),
                                                    ("phone", (0.7, 0.85), 0.575)])
def test_the_form_opens_while_signed_out(quorvan, dialog, language, device, size, centre_y):
    quorvan.language, quorvan.DEVICE_TYPE = language, device
    popup = dialog.open()
    # A button shows its text on its own inner label too: each text counts once.
    assert [popup.title] + list(dict.fromkeys(texts_of(popup.content))) == FORM_TEXTS[language]
    assert tuple(popup.size_hint) == size and popup.pos_hint == {"center_x": 0.5, "center_y": centre_y}
    email_input = popup.content.children[-1].children[-1]
    assert email_input.hint_text == "email address"
    assert dialog.button(FORM_TEXTS[language][6]).image_source.endswith("logo_google.png")
    assert dialog.button(FORM_TEXTS[language][7]).image_source.endswith("logo_apple.png")


def test_a_missing_logo_leaves_its_button_without_a_picture(quorvan, dialog, monkeypatch, caplog):
    real = quorvan.must_find

    def without_logos(path):
        if str(path).endswith(("logo_google.png", "logo_apple.png")):
            raise FileNotFoundError("Asset not found: " + str(path))
        return real(path)
    monkeypatch.setattr(quorvan, "must_find", without_logos)
    dialog.open()
    assert (dialog.button("Sign in with Google").image_source, dialog.button("Sign in with Apple").image_source) == ("", "")
    assert sum("logo" in r.getMessage() and r.levelname == "WARNING" for r in caplog.records) == 2


@pytest.mark.parametrize("device, size", [("phone", (0.5, 0.5)), ("desktop", (0.5, 0.4))])
@pytest.mark.parametrize("language, title, message, yes, no", [
    ("ENG", "Log out", "You are logged in. Do you want to log out? \nYou will lose access to data on the server.",
     "Yes", "No"),
    ("CHN", "登出游戏", "你已经登录，你现在要登出游戏吗？\n登出后将无法访问服务器数据。", "是", "否"),
])
def test_signed_in_only_the_confirmation_opens(quorvan, dialog, device, size, language, title, message, yes, no):
    quorvan.IS_LOGGED_IN, quorvan.DEVICE_TYPE, quorvan.language = True, device, language
    popup = dialog.open()
    texts = list(dict.fromkeys(texts_of(popup.content)))
    assert (popup.title, texts, tuple(popup.size_hint)) == (title, [message, yes, no], size)
    assert popup.pos_hint == {}


def test_yes_signs_out_once_and_closes_no_only_closes(quorvan, dialog, desk, monkeypatch):
    calls = []
    monkeypatch.setattr(quorvan, "on_logout_success", lambda *args, **kw: calls.append((args, kw)))
    quorvan.IS_LOGGED_IN = True
    dialog.open()
    dialog.press("No")
    assert (desk.popups(), calls) == ([], [])
    dialog.open()
    yes = dialog.button("Yes")
    dialog.press("Yes", settle=False)
    dialog.press("Yes")
    assert calls == [((yes,), {})] and desk.popups() == []


def test_the_confirmation_closes_even_when_the_sign_out_fails(quorvan, dialog, desk, monkeypatch):
    def broken(*args):
        raise RuntimeError("no store")
    monkeypatch.setattr(quorvan, "on_logout_success", broken)
    quorvan.IS_LOGGED_IN = True
    dialog.open()
    dialog.press("Yes")
    assert desk.popups() == []


def test_the_form_stays_open_and_each_opening_is_collected(quorvan, dialog, desk, closed_dialog_collected):
    dialog.open()
    desk.after(600)
    assert dialog.is_open
    dialog.press("Close")
    assert desk.popups() == []

    def opened():
        popup = dialog.open()
        dialog.press("Close")
        dialog.popup = None
        return popup
    assert closed_dialog_collected(opened)


@pytest.fixture
def pages(quorvan, monkeypatch):
    opened = []
    monkeypatch.setattr(quorvan, "open_urls", lambda url: opened.append(url), raising=False)
    return opened


@pytest.mark.parametrize("button, language, path, note", [
    ("How to play", "ENG", "/how?lang=en", "Open webpage How to play"),
    ("游戏规则", "CHN", "/how?lang=zh-hans", "打开网页 游戏规则"),
    ("Game Terms", "ENG", "/terms?lang=en", "Open webpage Game Terms"),
    ("游戏条款", "CHN", "/terms?lang=zh-hans", "打开网页 游戏条款"),
    ("Delete Account", "ENG", "/account/login", "Open webpage Account Management"),
    ("删除账号", "CHN", "/account/login", "打开网页 账号管理"),
])
def test_web_pages_open_in_the_language_the_dialog_was_built_in(quorvan, dialog, desk, table, pages, button, language,
                                                               path, note):
    quorvan.language = language
    dialog.open()
    quorvan.language = "CHN" if language == "ENG" else "ENG"
    dialog.press(button, settle=False)
    dialog.press(button)
    assert pages == [quorvan.SITE_BASE_URL + path]
    assert table.message_label.text == note and desk.popups() == []


def test_the_dialog_closes_when_the_browser_cannot_be_started(quorvan, dialog, desk, table, monkeypatch):
    def no_browser(url):
        raise OSError("xdg-open missing")
    monkeypatch.setattr(quorvan, "open_urls", no_browser, raising=False)
    dialog.open()
    dialog.press("Game Terms")
    assert desk.popups() == [] and table.message_label.text == "Open webpage Game Terms"


class ClientIds:
    """The server client's two client-id requests, answering `answer` and recording the platform."""

    def __init__(self, answer):
        self.answer, self.asked = answer, []

    def get_google_client_id(self, platform):
        self.asked.append(("google", platform))
        return self.answer

    def get_apple_client_id(self, platform):
        self.asked.append(("apple", platform))
        return self.answer


@pytest.fixture
def flows(quorvan, monkeypatch):
    """The sign-in flows replaced by recorders of (flow, arguments, daemon flag, thread)."""
    started, done = [], threading.Event()

    def recorder(name):
        def flow(*args):
            thread = threading.current_thread()
            started.append((name, args, thread.daemon, thread is threading.main_thread()))
            done.set()
        return flow
    monkeypatch.setattr(quorvan, "start_google_login", recorder("google"), raising=False)
    monkeypatch.setattr(quorvan, "start_apple_login", recorder("apple"), raising=False)
    return types.SimpleNamespace(started=started, done=done)


@pytest.mark.parametrize("plat_form, platform", [("linux", "desktop"), ("win", "desktop"), ("macosx", "desktop"),
                                                 ("Android", "android"), ("ios", "ios"), ("IOS", "ios")])
def test_providers_start_their_flow_on_a_thread_of_its_own(quorvan, dialog, desk, table, flows, monkeypatch, caplog,
                                                           plat_form, platform):
    ids = ClientIds("client-123")
    monkeypatch.setattr(quorvan, "api_client", ids)
    monkeypatch.setattr(quorvan, "PLAT_FORM", plat_form)
    for button, flow, arguments, line, log in (
            ("Sign in with Google", "google", (platform, "client-123"), "Signing in with Google, please wait...",
             "Starting Google OAuth2 login for platform: " + platform),
            ("Sign in with Apple", "apple", (platform,), "Obtaining client id for Apple sign in...",
             "Starting Apple login for platform: " + platform)):
        flows.done.clear()
        dialog.open()
        dialog.press(button)
        assert flows.done.wait(5)
        assert flows.started[-1] == (flow, arguments, False, False)
        assert table.message_label.text == line and desk.popups() == []
        assert log in [r.getMessage() for r in caplog.records]
    assert ids.asked == [("google", platform), ("apple", platform)]


@pytest.mark.parametrize("answer", [None, "", 42])
@pytest.mark.parametrize("language, google_text, apple_text", [
    ("ENG", "Failed to get Google login info", "Failed to get Apple login info, please try again later."),
    ("CHN", "无法获取Google登录信息", "无法获取Apple登录信息，请稍后再试。"),
])
def test_without_a_client_id_no_flow_starts_and_the_dialog_stays(quorvan, dialog, table, flows, monkeypatch, answer,
                                                                 language, google_text, apple_text):
    monkeypatch.setattr(quorvan, "api_client", ClientIds(answer))
    quorvan.language = language
    dialog.open()
    for button, text in ((dialog.button(FORM_TEXTS[language][6]), google_text),
                         (dialog.button(FORM_TEXTS[language][7]), apple_text)):
        dialog.press(button.text)
        assert table.message_label.text == text and dialog.is_open
    assert flows.started == []


def test_two_presses_within_five_seconds_start_one_flow(quorvan, dialog, desk, flows, monkeypatch):
    ids = ClientIds(None)
    monkeypatch.setattr(quorvan, "api_client", ids)
    dialog.open()
    dialog.press("Sign in with Google")
    desk.after(4)
    dialog.press("Sign in with Google")
    assert ids.asked == [("google", "desktop")]
    desk.after(2)
    dialog.press("Sign in with Google")
    assert len(ids.asked) == 2
