"""Avatar processing: the encoded file goes to the server; a failure is shown and the seat
keeps the picture it had."""
import os
import threading
import zipfile

import pytest

from support import pictures

ICON = os.path.join(os.path.dirname(__file__), "..", "..", "..", "QuorvCode", "images", "level_star.png")


@pytest.fixture
def player(quorvan, desk, game_server, sign_in, monkeypatch):
    # The site of the server the upload goes to, whose own origin serves the uploaded pictures.
    monkeypatch.setattr(quorvan, "SITE_BASE_URL", game_server.url)
    account = game_server.add_account("ada@example.com", "correct horse", nickname="Ada")
    sign_in(account)
    return account


@pytest.fixture
def seat(desk):
    picture = desk.table.player0_img
    picture.source = "avatar_47.zip"
    return picture


def choose(quorvan, desk, seat, path):
    """What the dashboard does with a chosen file: hand it over, then show it on the seat."""
    quorvan.start_avatar_processing(path)
    seat.source = str(path)
    desk.clock.step(0.1)
    desk.settle()  # the upload is sent from a worker


def test_a_still_image_is_uploaded_as_png(quorvan, desk, player, seat):
    desk.table.message_label.text = "Dashboard open"
    choose(quorvan, desk, seat, ICON)
    assert player.avatar_upload["filename"] == "avatar.png"
    assert player.avatar_upload["content_type"] == "image/png"
    assert player.avatar_upload["data"].startswith(b"\x89PNG")
    assert desk.message == "Dashboard open"
    assert seat.source == ICON


def test_after_the_upload_the_settings_hold_the_avatar_as_the_server_names_it(quorvan, desk, player, seat,
                                                                            game_server, monkeypatch):
    saved = []
    monkeypatch.setattr(quorvan, "save_params", lambda params: saved.append(params["avatar_files"][0]))
    choose(quorvan, desk, seat, ICON)
    address = f"{game_server.url}/media/avatars/{player.user_id}/avatar.png"
    assert player.avatar == address
    assert quorvan.params["avatar_files"][0] == quorvan.avatar_files[0] == address and saved == [address]
    assert seat.source == ICON


def test_the_upload_waits_for_the_clock(quorvan, desk, player, seat, game_server):
    quorvan.start_avatar_processing(ICON)
    assert game_server.requests_to("/me/avatar/") == []
    desk.clock.step(0.1)
    desk.settle()
    assert len(game_server.requests_to("/me/avatar/")) == 1


def test_a_refused_upload_is_shown_and_the_seat_goes_back(quorvan, desk, player, seat, game_server):
    game_server.script("POST", "/me/avatar/", status=413, json={"error": "The avatar file is too large."})
    choose(quorvan, desk, seat, ICON)
    assert desk.message == "Avatar upload failed."
    assert seat.source == "avatar_47.zip"


def test_a_refused_upload_in_chinese(quorvan, desk, player, seat, game_server):
    quorvan.api_client.language = "zh-hans"
    game_server.script("POST", "/me/avatar/", status=500, json={})
    choose(quorvan, desk, seat, ICON)
    assert desk.message == "头像上传失败"


def test_a_zip_with_a_non_image_member_is_not_sent(quorvan, desk, player, seat, tmp_path, game_server):
    archive = tmp_path / "frames.zip"
    with zipfile.ZipFile(archive, "w") as out:
        out.write(ICON, "frame_0.png")
        out.writestr("notes.txt", "not a picture")
    choose(quorvan, desk, seat, archive)
    assert desk.message == "Zip file contains a non-image file: notes.txt"
    assert game_server.requests_to("/me/avatar/") == []
    assert seat.source == "avatar_47.zip"


@pytest.mark.parametrize("content", [None, b"not an image at all"])
def test_an_unreadable_file_is_reported(quorvan, desk, player, seat, tmp_path, game_server, content):
    path = tmp_path / "broken.png"
    if content is not None:
        path.write_bytes(content)
    choose(quorvan, desk, seat, path)
    assert desk.message.startswith("Failed to process avatar: ")
    assert len(desk.message) > len("Failed to process avatar: ")
    assert game_server.requests_to("/me/avatar/") == []


def test_without_a_server_client(quorvan, desk, seat):
    quorvan.api_client = None
    choose(quorvan, desk, seat, ICON)
    assert desk.message == "Can not upload avatar yet."
    assert seat.source == "avatar_47.zip"


def test_an_encoding_error_comes_before_the_missing_client(quorvan, desk, seat, tmp_path):
    quorvan.api_client = None
    empty = tmp_path / "empty.zip"
    zipfile.ZipFile(empty, "w").close()
    choose(quorvan, desk, seat, empty)
    assert desk.message == "Uploaded zip file is empty."


@pytest.mark.parametrize("file_name, content, message", [
    ("huge.png", lambda: pictures.png(16000, 16000),
     "Failed to process avatar: its frames are 16000x16000 pixels, more than 1048576 each"),
    ("photo.jpg", lambda: pictures.svg_inside("jpeg"), "Failed to process avatar: it cannot be decoded"),
    ("frames.zip", lambda: pictures.lying_archive("bzip2", 64 << 20),
     "Zip file contains a file larger than 20 MB: frame_0000.png"),
], ids=["pixel bomb", "svg in a jpeg", "lying archive"])
def test_a_file_past_the_picture_limits_is_refused_off_the_ui_thread(quorvan, desk, player, seat, tmp_path,
                                                                     game_server, monkeypatch, file_name, content,
                                                                     message):
    path = tmp_path / file_name
    path.write_bytes(content())
    decode = quorvan.AvatarImageUpload._decode_avatar_file
    decoded_on = []

    def recorded(file_path):
        decoded_on.append(threading.current_thread())
        return decode(file_path)
    monkeypatch.setattr(quorvan.AvatarImageUpload, "_decode_avatar_file", recorded)
    choose(quorvan, desk, seat, path)
    assert desk.message == message
    assert decoded_on and threading.main_thread() not in decoded_on
    assert game_server.requests_to("/me/avatar/") == []
    assert seat.source == "avatar_47.zip"
