"""The settings with a slow server: Apply, the own seat's avatar and the language button write the
profile from the server client's worker while the window goes on drawing, and a sign-out made
after a write waits for it, so the server keeps the player's own values."""
import pytest

from quorvan.popup_desk import buttons_of
from quorvan.settings.test_avatar_popup import AvatarPopup
from support.held_answers import frames


def apply_settings(quorvan, settings):
    view = settings.open()
    view.name_input.text = "Mei"
    return lambda: view.button("Apply Settings").dispatch("on_release")


def own_avatar(quorvan, settings):
    view = settings.open()
    view.seats.text = view.seats.values[0]  # the player's own seat
    view.desk.settle()
    picker = AvatarPopup(quorvan, view.desk)
    picker.pick("avatar_9.zip")
    return lambda: picker.confirm.dispatch("on_release")


def language_button(quorvan, settings):
    quorvan.is_connected = lambda timeout=3: True
    return lambda: quorvan.change_gui_language(None)


@pytest.mark.parametrize("case, sent", [(apply_settings, "nickname"), (own_avatar, "avatar"),
                                        (language_button, "language")])
def test_the_profile_is_written_from_a_worker(quorvan, desk, table, settings, signed_in, held, site_server, case,
                                             sent):
    press = case(quorvan, settings)
    seen = len(site_server.requests_to("/profile/update/"))
    gate = held["api"]("/profile/update/", "PATCH")
    frames(desk.clock, 0.5, press)
    assert held["api"].let_go_by_backstop == []  # no frame waited for the held answer
    gate.set()
    desk.settle()
    [request] = site_server.requests_to("/profile/update/")[seen:]
    assert sent in request.json()
    quorvan.on_theme_main_selected(None, "Dark")


def test_a_sign_out_waits_for_the_profile_write_before_it(quorvan, desk, table, settings, signed_in, held,
                                                          site_server, monkeypatch):
    signed_out = []
    monkeypatch.setattr(quorvan, "on_logout_success",
                        lambda instance=None, account_deleted=False: signed_out.append(signed_in.nickname))
    press = apply_settings(quorvan, settings)
    gate = held["api"]("/profile/update/", "PATCH")
    press()
    quorvan.open_login_popup(None)
    desk.clock.step(0.5)
    [confirmation] = [p for p in desk.popups() if p.title == "Log out"]
    [yes] = [b for b in buttons_of(confirmation) if b.text == "Yes"]
    yes.dispatch("on_release")
    desk.clock.step(0.5)
    assert signed_out == []  # behind the write on the server client's worker
    gate.set()
    desk.settle()
    assert signed_out == ["Mei"]
