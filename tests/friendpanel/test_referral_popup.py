"""The Refer Game popup: the prepared mail, and Confirm handing it to send_email once."""
import logging
import re

import pytest

ENGLISH_MESSAGE = ("Hello! I'm playing the Quorvan poker card game and would like to invite you to join me. \n"
                   "Download the game at: {url}. \nAfter registering, you can add me as a friend. "
                   "Looking forward to your joining!\n--- Your friend: {nick}")
CHINESE_MESSAGE = ("您好！我正在玩岚樽扑克牌游戏，想邀请您一起玩。\n去这个网站下载游戏: {url}/?lang=zh-hans。\n"
                   "注册后可以加我为好友。期待您的加入!\n--- 您的朋友： {nick}")


@pytest.fixture
def mails(fp, monkeypatch):
    sent = []
    monkeypatch.setattr(fp, "send_email", lambda *args: sent.append(args) or False)
    return sent


def parts(popup):
    recipient, message, bar = reversed(popup.content.children)
    confirm, cancel = reversed(bar.children)
    return recipient, message, confirm, cancel


@pytest.mark.parametrize("language, nickname, subject, title, buttons, message", [
    ("ENG", "Ada", "Invitation from Ada", "Refer Friends", ("Confirm", "Cancel"), ENGLISH_MESSAGE),
    ("ENG", "", "Invitation from ", "Refer Friends", ("Confirm", "Cancel"), ENGLISH_MESSAGE),
    ("CHN", "Ada", "来自Ada的邀请", "推荐好友", ("确定", "取消"), CHINESE_MESSAGE),
])
def test_the_prepared_mail(fp, make_panel, popups, mails, clock, language, nickname, subject, title, buttons, message):
    panel = make_panel()
    panel.refer_friends(language, nickname)
    (popup,) = popups()
    recipient, body, confirm, cancel = parts(popup)
    assert (popup.title, (confirm.text, cancel.text)) == (title, buttons)
    assert body.text == message.format(url=fp.DOWNLOAD_PAGE_URL, nick=nickname)
    confirm.dispatch("on_release")
    assert mails == [("", subject, message.format(url=fp.DOWNLOAD_PAGE_URL, nick=nickname).strip())]


@pytest.mark.parametrize("nickname, shown", [("a\x00b\nc\u2028d", "ab c d"), ("Ada\ud800", "Ada\ufffd"),
                                             ("N" * 30, "N" * 19 + "…")], ids=["controls", "lone surrogate", "long"])
def test_the_mail_names_the_player_as_the_seats_show_the_name(fp, make_panel, popups, mails, nickname, shown):
    make_panel().refer_friends("ENG", nickname)
    _, body, confirm, _ = parts(popups()[0])
    assert body.text == ENGLISH_MESSAGE.format(url=fp.DOWNLOAD_PAGE_URL, nick=shown)
    confirm.dispatch("on_release")
    assert mails[0][1] == "Invitation from " + shown


@pytest.mark.parametrize("typed, text, hint", [
    (" bo@x.org ", "bo@x.org", None),
    ("   ", "", "Please enter your friend's email"),
    ("", "", "Please enter your friend's email"),
])
def test_the_recipient_starts_from_the_panels_input(make_panel, popups, typed, text, hint):
    panel = make_panel()
    panel.email_input.text = typed
    panel.btn_refer.dispatch("on_release")
    recipient = parts(popups()[0])[0]
    assert recipient.text == text and (hint is None or recipient.hint_text == hint)
    assert panel.email_input.text == typed


def test_confirm_sends_once_stripped_and_closes(make_panel, popups, mails, clock):
    panel = make_panel()
    panel.refer_friends("ENG", "Ada")
    popup = popups()[0]
    recipient, body, confirm, _ = parts(popup)
    recipient.text, body.text = "  cy@x.org\n", " \n\t "
    confirm.dispatch("on_release")
    confirm.dispatch("on_release")
    clock.run_for(0.5)
    assert mails == [("cy@x.org", "Invitation from Ada", "")] and popups() == []


def test_cancel_never_sends(make_panel, popups, mails, clock):
    make_panel().refer_friends()
    parts(popups()[0])[3].dispatch("on_release")
    clock.run_for(0.5)
    assert mails == [] and popups() == []


def test_a_typed_recipient_cannot_forge_a_line_of_the_log_file(make_panel, popups, caplog, tmp_path, monkeypatch):
    monkeypatch.setenv("PATH", str(tmp_path / "nothing-here"))  # no mail client: the desktop way fails quietly
    log_file = tmp_path / "logfile.log"
    handler = logging.FileHandler(log_file, encoding="utf-8")
    handler.setFormatter(logging.Formatter("%(asctime)s | %(levelname)s | %(name)s | %(message)s"))
    logger = logging.getLogger("quorvan")
    logger.addHandler(handler)
    try:
        with caplog.at_level(logging.INFO, logger="quorvan"):
            panel = make_panel()
            panel.refer_friends("ENG", "Ada")
            recipient, _, confirm, _ = parts(popups()[0])
            recipient.text = "cy@x.org\n2026-01-01 00:00:00 | ERROR | quorvan | forged\x00\x1b[31m"
            confirm.dispatch("on_release")
    finally:
        logger.removeHandler(handler)
        handler.close()
    written = log_file.read_bytes()
    assert b"\x00" not in written and b"\x1b" not in written
    lines = written.decode("utf-8").splitlines()
    assert all(re.match(r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} \| INFO \| quorvan \| ", line) for line in lines)
    assert lines[0].endswith(" | send_email() to cy@x.org\\n2026-01-01 00:00:00 | ERROR | quorvan | forged\\x00\\x1b[31m ")
