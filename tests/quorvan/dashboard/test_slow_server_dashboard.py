"""The dashboard with a slow server: its opening, the feedback, the password change, the
set-password link and the avatar upload wait on a worker while the window goes on drawing; the
answer is shown when it comes, a press while one is on its way sends nothing more, and a
password changed on the server signs the player out even when its form was closed meanwhile."""
import os
import types

import pytest

from quorvan.dashboard.helpers import (button, dashboard_of, fill, open_password_form, popup_titled, press,
                                       watch_closing)
from support.held_answers import frames

ICON = os.path.join(os.path.dirname(__file__), "..", "..", "..", "QuorvCode", "images", "level_star.png")


def opening(quorvan, player, desk):
    def press_dashboard():
        quorvan.initialize_dashboard(None)
        desk.clock.step(0.1)  # the opening is due 0.1 s after the press
    return types.SimpleNamespace(lane="api", method="GET", path="/dataprofile/", press=press_dashboard,
                                 answered=lambda: dashboard_of(desk) is not None and desk.message == "")


def feedback(quorvan, player, desk):
    dashboard = player.open_dashboard()
    press(button(dashboard, "Feedback"))
    desk.settle()
    form = popup_titled(desk, "Send Feedback")
    return types.SimpleNamespace(lane="api", method="POST", path="/feedback/", press=lambda: press(button(form, "Confirm")),
                                 answered=lambda: desk.popups() == [] and desk.message != "")


def password_change(quorvan, player, desk):
    form, entries, _ = open_password_form(quorvan, player, desk)
    fill(entries, "correct horse", "new horse 1", "new horse 1")
    confirm = button(form, "Confirm")
    return types.SimpleNamespace(
        lane="api", method="POST", path="/auth/change_password_app/", press=lambda: press(confirm),
        answered=lambda: player.sign_outs == [(confirm, False)]
        and desk.message == "Password changed successfully. Please log in again.")


def password_link(quorvan, player, desk):
    player.account.password = ""
    dashboard = player.open_dashboard()
    pressed = button(dashboard, "Set Password")
    return types.SimpleNamespace(lane="site", method="POST", path="/auth/password-reset/", press=lambda: press(pressed),
                                 answered=lambda: player.sign_outs == [(pressed, False)])


def avatar_upload(quorvan, player, desk):
    return types.SimpleNamespace(lane="api", method="POST", path="/me/avatar/",
                                 press=lambda: quorvan.process_avatar_now(ICON),
                                 answered=lambda: player.account.avatar_upload is not None and player.profile_syncs)


@pytest.mark.parametrize("case", [opening, feedback, password_change, password_link, avatar_upload])
def test_the_request_waits_on_a_worker_and_its_answer_shows_when_it_comes(quorvan, player, desk, held, case):
    made = case(quorvan, player, desk)
    gate = held[made.lane](made.path, made.method)
    frames(desk.clock, 0.5, made.press)
    assert held[made.lane].let_go_by_backstop == []  # no frame waited for the held answer
    assert not made.answered()
    gate.set()
    desk.settle()
    assert made.answered()


def test_a_second_press_while_the_dashboard_opens_opens_no_second_one(quorvan, player, desk, held, requests_to):
    gate = held["api"]("/dataprofile/")
    quorvan.initialize_dashboard(None)
    desk.clock.step(0.1)
    desk.clock.step(3.5)  # past the button's own interval
    quorvan.initialize_dashboard(None)
    desk.clock.step(0.1)
    gate.set()
    desk.settle()
    assert [p for p in desk.popups() if p.title == "Dashboard"] == [dashboard_of(desk)]
    assert len(requests_to("/dataprofile/")) == 1


def test_a_password_changed_while_its_form_was_closed_still_signs_out(quorvan, player, desk, held):
    form, entries, error_line = open_password_form(quorvan, player, desk)
    fill(entries, "correct horse", "new horse 1", "new horse 1")
    gate = held["api"]("/auth/change_password_app/")
    confirm = button(form, "Confirm")
    press(confirm)
    press(button(form, "Close"))
    gate.set()
    desk.settle()
    assert player.account.password == "new horse 1" and player.sign_outs == [(confirm, False)]
    assert desk.popups() == [] and error_line.text == ""
