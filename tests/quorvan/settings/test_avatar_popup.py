"""The avatar popup: which files it offers, what a confirmed choice stores, shows and sends, and
the seat selector coming back to its resting text."""
import json
import logging
import os
import shutil

import pytest

from quorvan.popup_desk import buttons_of
from support.kivy_env import drain_image_loader


def stored_avatars():
    from QuorvCode import savedata
    with open(savedata.params_path(), encoding="utf-8") as file:
        return json.load(file)["avatar_files"]


@pytest.fixture
def avatar_folder(quorvan, tmp_path, monkeypatch):
    """avatar_folder(*names): a folder of copies of one packaged avatar, as avatar_path."""
    def make(*names):
        folder = tmp_path / "avatars"
        folder.mkdir()
        source = quorvan.must_find(quorvan.avatar_path / "avatar_22.zip")
        for name in names:
            shutil.copy(source, folder / name)
        monkeypatch.setattr(quorvan, "avatar_path", folder)
        return folder
    return make


class AvatarPopup:
    def __init__(self, quorvan, desk):
        self.desk = desk
        self.popup = desk.popups()[0]
        grid = self.popup.content.children[-1]
        self.images = list(reversed(grid.children))
        self.confirm, self.cancel = buttons_of(self.popup)

    @property
    def offered(self):
        return [os.path.basename(image.source) for image in self.images]

    def pick(self, name):
        [image] = [image for image in self.images if os.path.basename(image.source) == name]
        image.dispatch("on_press")

    def press(self, button):
        button.dispatch("on_release")
        self.desk.settle()


@pytest.fixture
def avatar_popup(quorvan, desk, settings):
    """avatar_popup(seat): the settings popup open, and the avatar popup of that seat over it."""
    def open_for(seat):
        view = settings.open()
        view.seats.text = view.seats.values[seat]
        desk.settle()
        return view, AvatarPopup(quorvan, desk)
    return open_for


def test_the_files_offered_are_the_avatar_archives_in_any_letter_case(quorvan, avatar_folder, avatar_popup):
    folder = avatar_folder("Avatar_1.ZIP", "avatar_2.zip", "xavatar_3.zip", "avatars4.zip", "avatar_5.png",
                           "AVATAR_6.zip")
    _, popup = avatar_popup(1)
    listed = [name for name in os.listdir(folder) if name in ("Avatar_1.ZIP", "avatar_2.zip", "AVATAR_6.zip")]
    assert popup.offered == listed
    assert popup.popup.title == "Select Avatar" and [b.text for b in (popup.confirm, popup.cancel)] == [
        "Confirm", "Cancel"]


@pytest.mark.parametrize("seat, signed_in_now, sent", [(2, True, False), (0, False, False), (0, True, True),
                                                       (3, False, False)])
def test_a_confirmed_avatar_is_stored_shown_and_sent_only_for_the_own_seat_while_signed_in(
        quorvan, desk, site_server, table, avatar_popup, signed_in, seat, signed_in_now, sent):
    quorvan.IS_LOGGED_IN = signed_in_now
    requests_before = len(site_server.requests_to("/profile/update/"))
    reloads = []
    image = table.player_img[seat]
    image.reload = lambda: reloads.append(image.source)
    view, popup = avatar_popup(seat)
    popup.pick("avatar_9.zip")
    popup.press(popup.confirm)
    found = quorvan.must_find(quorvan.avatar_path / "avatar_9.zip")
    assert quorvan.avatar_files[seat] == "avatar_9.zip" and stored_avatars()[seat] == "avatar_9.zip"
    assert reloads == [found]
    requests = site_server.requests_to("/profile/update/")[requests_before:]
    assert [r.json() for r in requests] == ([{"avatar": "avatar_9.zip"}] if sent else [])
    assert desk.popups() == [view.popup] and view.seats.text == "Player "


def test_the_last_avatar_pressed_counts(quorvan, avatar_popup):
    _, popup = avatar_popup(1)
    popup.pick("avatar_3.zip")
    popup.pick("avatar_30.zip")
    popup.press(popup.confirm)
    assert quorvan.avatar_files[1] == "avatar_30.zip"


@pytest.mark.parametrize("close", ["confirm", "cancel"])
def test_closing_without_a_choice_changes_nothing(quorvan, desk, avatar_popup, close):
    before = list(quorvan.avatar_files), stored_avatars()
    view, popup = avatar_popup(1)
    popup.press(popup.confirm if close == "confirm" else popup.cancel)
    assert (list(quorvan.avatar_files), stored_avatars()) == before
    assert desk.popups() == [view.popup]


def test_the_same_seat_chosen_again_at_once_still_opens_its_popup(quorvan, desk, avatar_popup):
    view, popup = avatar_popup(2)
    desk.after(1)
    popup.press(popup.cancel)
    view.seats.text = view.seats.values[2]  # within a second of the reset
    assert len(desk.popups()) == 1
    desk.after(1)
    assert len(desk.popups()) == 2


@pytest.mark.parametrize("text", ["Player ", "玩家", "Player 9"])
def test_a_text_that_names_no_seat_opens_nothing(quorvan, desk, settings, text):
    view = settings.open()
    view.seats.text = text
    desk.after(1)
    assert desk.popups() == [view.popup]


def test_a_missing_avatar_folder_is_said_and_opens_nothing(quorvan, desk, settings, tmp_path, monkeypatch, caplog):
    monkeypatch.setattr(quorvan, "avatar_path", tmp_path / "no-avatars")
    view = settings.open()
    with caplog.at_level(logging.WARNING, logger="quorvan"):
        view.seats.text = view.seats.values[1]
        desk.settle()
    assert desk.popups() == [view.popup]
    assert desk.message == "The avatars cannot be found."
    assert view.seats.text == "Player "
    assert any("Asset not found" in r.getMessage() for r in caplog.records)


def test_an_avatar_gone_before_confirm_changes_nothing(quorvan, desk, avatar_folder, avatar_popup):
    folder = avatar_folder("avatar_1.zip", "avatar_mine.zip")
    before = list(quorvan.avatar_files), stored_avatars()
    _, popup = avatar_popup(1)
    popup.pick("avatar_mine.zip")
    # A picture whose file goes while the image loader reads it is never handed over.
    drain_image_loader(frame=lambda: desk.clock.step(0.05))
    os.remove(folder / "avatar_mine.zip")
    popup.press(popup.confirm)
    assert (list(quorvan.avatar_files), stored_avatars()) == before
    assert desk.message == "The avatars cannot be found."
