"""The save command against the stand-in game server: its refusals, the server's record of the
save, the saved-game file, and one round serving both when the game thread moves on."""
import json
import logging
import os
import types

import pytest

from support.held_answers import frames
from support.http_standin import Reply
from support.kivy_env import step_until

S = "♠"
PREVIOUS = b'{"game_state_id": "the round saved before"}'


def hand_of(count):
    return [(str(2 + i % 9), S) for i in range(count)]


def round_record(game_id="game-7", attack_points=60, **extra):
    """Seats 0 and 2 defend; the attackers 1 and 3 have won `attack_points` between them."""
    record = {"game_state_id": game_id, "host_player": 2, "trump_suit": "♥", "trick_history": [[[0, [["5", S]]]]],
              "saved_scores": [15, attack_points - 10, 5, 10], "saved_teams": [[0, 2], [1, 3]]}
    record.update(extra)
    return record


@pytest.fixture
def saved_file(quorvan):
    from QuorvCode import savedata
    path = savedata.game_state_path()
    with open(path, "wb") as file:
        file.write(PREVIOUS)
    return path


def file_bytes(path):
    with open(path, "rb") as file:
        return file.read()


@pytest.fixture
def round_in_play(quorvan):
    def set_up(record="a round", cards=20, total_now=60):
        screen = quorvan.GameScreen
        screen.game_state = round_record() if record == "a round" else record
        screen.human_player = types.SimpleNamespace(hand=None if cards is None else hand_of(cards))
        screen.total_attack_score = total_now
    return set_up


def popup_texts(desk):
    return [(popup.title, popup.content.children[-1].text) for popup in desk.popups()]


def sent_bodies(site_server):
    return [request.json() for request in site_server.requests_to("/profile/gamestate/") if request.method == "PATCH"]


def press_save(quorvan, desk):
    quorvan.save_game_state_local(None)
    opened_at_once = desk.popups()
    desk.settle()
    return opened_at_once


@pytest.mark.parametrize("language, record, cards, health_up, title, text", [
    ("ENG", None, 20, True, "Save Game", "No game state to save."),
    ("ENG", round_record(), None, True, "Save Game", "No game state to save."),
    ("ENG", round_record(), 8, True, "Save Game", "This round is almost done, no need to save game."),
    ("ENG", round_record(), 9, False, "Save Game", "No network connection, unable to save game state."),
    ("CHN", round_record(), 8, True, "保存游戏", "这一局马上结束了，没有必要保存游戏状态。"),
    ("CHN", round_record(), 9, False, "保存游戏", "没有网络连接，无法保存游戏状态。"),
])
def test_a_refused_save_warns_a_moment_later_and_writes_and_sends_nothing(
        quorvan, desk, site_server, signed_in, saved_file, round_in_play, language, record, cards, health_up,
        title, text):
    quorvan.language = language
    round_in_play(record, cards)
    if not health_up:
        site_server.http.script("GET", "/health/", status=503, json={"status": "down"})
    sent_before = len(sent_bodies(site_server))
    assert press_save(quorvan, desk) == []
    assert popup_texts(desk) == [(title, text)]
    assert file_bytes(saved_file) == PREVIOUS
    assert len(sent_bodies(site_server)) == sent_before


def test_no_round_record_is_logged_as_a_warning(quorvan, desk, saved_file, caplog):
    quorvan.GameScreen.game_state = None
    with caplog.at_level(logging.INFO, logger="quorvan"):
        press_save(quorvan, desk)
    assert [(r.levelno, r.getMessage()) for r in caplog.records if r.name == "quorvan"] == [
        (logging.WARNING, "No game state to save.")]


@pytest.mark.parametrize("game_id, attack_points, total_now, sent", [
    ("game-7", 120, 120, {"game_state_id": "game-7", "game_state_load_count": 0, "game_state_total_score": 120}),
    ("game-7", 200, 200, {"game_state_id": "game-7", "game_state_load_count": 0, "game_state_total_score": 200}),
    ("game-7", 250, 250, {"game_state_id": "game-7", "game_state_load_count": 0, "game_state_total_score": 200}),
    ("", 40, 40, {"game_state_load_count": 0, "game_state_total_score": 40}),
    (None, 40, 40, {"game_state_load_count": 0, "game_state_total_score": 40}),
    # Pressed in the pause after a trick the attackers won: the total already counts that
    # trick, the record (taken at the trick's start) does not, and the record's points go.
    ("game-7", 40, 65, {"game_state_id": "game-7", "game_state_load_count": 0, "game_state_total_score": 40}),
])
def test_a_save_writes_the_round_unchanged_then_registers_it(
        quorvan, desk, site_server, signed_in, saved_file, round_in_play, caplog, game_id, attack_points, total_now,
        sent):
    record = round_record(game_id, attack_points, hands=[[["10", "♦"]]], player_name="小明")
    if game_id is None:
        del record["game_state_id"]
    round_in_play(record, cards=9, total_now=total_now)
    with caplog.at_level(logging.INFO, logger="quorvan"):
        press_save(quorvan, desk)
    assert sent_bodies(site_server)[-1] == sent
    assert file_bytes(saved_file) == json.dumps(record).encode("utf-8")
    assert popup_texts(desk) == []
    assert "Saving game state locally" in [r.getMessage() for r in caplog.records if r.name == "quorvan"]


@pytest.mark.parametrize("saved_before", [True, False])
def test_a_refusal_by_the_server_leaves_the_file_and_says_the_save_failed(
        quorvan, desk, site_server, signed_in, saved_file, round_in_play, saved_before):
    if not saved_before:
        os.remove(saved_file)
    round_in_play()
    site_server.script("PATCH", "/profile/gamestate/", status=500, json={"detail": "the store is down"})
    press_save(quorvan, desk)
    assert file_bytes(saved_file) == PREVIOUS if saved_before else not os.path.exists(saved_file)
    assert popup_texts(desk) == [("Save Game", "Unable to save game state, please try again later.")]


def aside_of(path):
    """Where a save keeps the file of before it until the new one is registered."""
    return os.path.join(os.path.dirname(path), "." + os.path.basename(path) + ".before")


@pytest.mark.parametrize("refused", [True, False])
def test_the_file_before_a_save_stands_aside_until_the_server_answers(
        quorvan, desk, site_server, signed_in, saved_file, round_in_play, refused):
    round_in_play()
    gate = site_server.hold("PATCH", "/profile/gamestate/")
    if refused:
        site_server.script("PATCH", "/profile/gamestate/", status=400, json={"detail": "refused"})
    sent_before = len(sent_bodies(site_server))
    quorvan.save_game_state_local(None)
    step_until(desk.clock, lambda: len(sent_bodies(site_server)) > sent_before)
    assert file_bytes(aside_of(saved_file)) == PREVIOUS
    assert json.loads(file_bytes(saved_file)) == round_record()
    gate.set()
    desk.settle()
    assert file_bytes(saved_file) == (PREVIOUS if refused else json.dumps(round_record()).encode())
    assert not os.path.exists(aside_of(saved_file))


@pytest.mark.parametrize("server_names, file_after", [
    ("the round saved before", PREVIOUS),  # the aside
    ("cut short", b'{"game_state_id": "cut short"}'),  # the file
    (None, b'{"game_state_id": "cut short"}'),  # the server does not say: nothing is written
])
def test_a_save_after_one_cut_short_keeps_the_file_the_server_names(
        quorvan, desk, site_server, signed_in, saved_file, round_in_play, server_names, file_after):
    """A save cut short (a quit, a crash) after writing its file left the one before it aside;
    the next save, refused, leaves the file the server names."""
    os.replace(saved_file, aside_of(saved_file))
    with open(saved_file, "wb") as file:
        file.write(b'{"game_state_id": "cut short"}')
    if server_names is None:
        site_server.script("GET", "/profile/gamestate/", status=503, json={"detail": "down"})
    else:
        signed_in.game_state.update(game_state_id=server_names)
        site_server.script("PATCH", "/profile/gamestate/", status=400, json={"detail": "refused"})
    round_in_play()
    sent_before = len(sent_bodies(site_server))
    press_save(quorvan, desk)
    assert file_bytes(saved_file) == file_after
    assert popup_texts(desk) == [("Save Game", "Unable to save game state, please try again later.")]
    assert os.path.exists(aside_of(saved_file)) == (server_names is None)
    assert len(sent_bodies(site_server)) == sent_before + (server_names is not None)


@pytest.mark.parametrize("taken_by_the_server", [True, False])
def test_a_registration_whose_answer_is_lost_leaves_the_file_naming_the_servers_round(
        quorvan, desk, site_server, signed_in, saved_file, round_in_play, taken_by_the_server):
    """The answer is cut after the server may have stored the round: the file is the one the
    server names afterwards, so the save the player can load is never a round the file lacks."""
    round_in_play()
    if taken_by_the_server:
        signed_in.game_state.update(game_state_id="game-7", game_state_load_count=0)
    site_server.script("PATCH", "/profile/gamestate/", drop=True)
    press_save(quorvan, desk)
    if taken_by_the_server:
        assert file_bytes(saved_file) == json.dumps(round_record()).encode("utf-8")
        assert popup_texts(desk) == []
    else:
        assert file_bytes(saved_file) == PREVIOUS
        assert popup_texts(desk) == [("Save Game", "Unable to save game state, please try again later.")]


def test_a_signed_out_save_is_refused_by_the_server_and_writes_nothing(quorvan, desk, saved_file, round_in_play):
    quorvan.language = "CHN"
    round_in_play()
    press_save(quorvan, desk)
    assert file_bytes(saved_file) == PREVIOUS
    assert popup_texts(desk) == [("保存游戏", "无法保存游戏状态，请稍后再试。")]


def test_a_write_error_is_logged_and_said_and_the_server_keeps_the_save_before(
        quorvan, desk, site_server, signed_in, saved_file, round_in_play, monkeypatch, caplog):
    def full_disk(state):
        raise OSError(28, "No space left on device")
    monkeypatch.setattr(quorvan, "save_game_state", full_disk)
    round_in_play()
    sent_before = len(sent_bodies(site_server))
    with caplog.at_level(logging.ERROR, logger="quorvan"):
        press_save(quorvan, desk)
    assert popup_texts(desk) == [("Save Game", "Unable to save game state, please try again later.")]
    assert len(sent_bodies(site_server)) == sent_before and file_bytes(saved_file) == PREVIOUS
    assert any("No space left on device" in r.getMessage() for r in caplog.records if r.levelno == logging.ERROR)


def test_the_round_that_is_checked_is_the_one_written_and_registered(
        quorvan, desk, site_server, signed_in, saved_file, round_in_play, held):
    """The game thread replaces the round record while the health check waits."""
    first = round_record("game-first")
    round_in_play(first)
    site_server.http.script("GET", "/health/", Reply(json={"status": "ok"}))
    checks = len(site_server.http.requests_to("/health/"))
    gate = held["site"]("/health/", "GET")
    quorvan.save_game_state_local(None)
    step_until(desk.clock, lambda: len(site_server.http.requests_to("/health/")) > checks)  # the check waits
    quorvan.GameScreen.game_state = round_record("game-second", attack_points=150)  # the next trick
    quorvan.GameScreen.total_attack_score = 150
    gate.set()
    desk.settle()
    assert quorvan.GameScreen.game_state["game_state_id"] == "game-second"
    assert json.loads(file_bytes(saved_file)) == first
    assert sent_bodies(site_server)[-1]["game_state_id"] == "game-first"
    assert sent_bodies(site_server)[-1]["game_state_total_score"] == 60


@pytest.mark.parametrize("lane, path, method", [("site", "/health/", "GET"), ("api", "/profile/gamestate/", "PATCH")])
def test_a_save_waits_on_a_worker_and_a_second_press_meanwhile_saves_nothing_more(
        quorvan, desk, site_server, signed_in, saved_file, round_in_play, held, lane, path, method):
    round_in_play()
    sent_before = len(sent_bodies(site_server))
    gate = held[lane](path, method)
    frames(desk.clock, 0.5, lambda: quorvan.save_game_state_local(None))
    assert held[lane].let_go_by_backstop == []  # no frame waited for the held answer
    quorvan.save_game_state_local(None)
    frames(desk.clock, 0.5)
    if lane == "api":
        step_until(desk.clock, lambda: len(sent_bodies(site_server)) > sent_before)  # the server is asked
    # The file is written after the connection check, before the server is asked.
    assert file_bytes(saved_file) == (PREVIOUS if lane == "site" else json.dumps(round_record()).encode())
    gate.set()
    desk.settle()
    assert len(sent_bodies(site_server)) == sent_before + 1
    assert json.loads(file_bytes(saved_file)) == round_record()
    assert popup_texts(desk) == []
