"""The records popup before and after a round, the notices of records not kept, and the
skip-counter-call popup."""
import os
import tempfile
import types

from screen_scenes import Scene


def records_of_before_round(quorvan):
    quorvan.player_records = dict(quorvan.player_records_default, current_level=9, current_exp=1200,
                                  total_winning_rounds=12, total_losing_rounds=7, best_winning_score=185,
                                  worst_losing_score=75)


def records_before_round(quorvan):
    records_of_before_round(quorvan)
    quorvan.open_records_popup(True, quorvan.language)


def records_after_level_and_title_up(quorvan):
    records_before_round(quorvan)
    quorvan.player_records["current_exp"] = 1990
    flags = quorvan.update_player_records(True, total_score=120)
    quorvan.update_records_popup(*flags)
    root = quorvan.GameScreen.game_app.root
    quorvan.records_popup.content.add_widget(root.title_up_img)


def records_lost_round(quorvan):
    quorvan.player_records = dict(quorvan.player_records_default, current_level=57, current_exp=3100,
                                  current_title_level=3, total_winning_rounds=310, total_losing_rounds=288,
                                  best_winning_score=1360, worst_losing_score=75)
    quorvan.open_records_popup(False, quorvan.language)


def records_hostile_values_refused(quorvan):
    """A server profile and a round result with values no round gives: both are refused, and the
    popup shows the records of before."""
    records_of_before_round(quorvan)
    quorvan.update_local_records(dict(quorvan.player_records, best_winning_score=1e308,
                                      worst_losing_score=float("inf"), current_level=10 ** 12))
    quorvan.on_round_results(True, False, 1e308, 12345)
    quorvan.open_records_popup(True, quorvan.language)


def records_largest_round_total(quorvan):
    """A won round of the largest total a round can give: 200 points, the bottom's 80 of them
    counted 2 ** 10 times."""
    records_before_round(quorvan)
    flags = quorvan.update_player_records(True, total_score=200 + 80 * (2 ** 10 - 1), num_user=4)
    quorvan.update_records_popup(*flags)


def records_not_kept(quorvan):
    """A round's end with a folder in the records file's place: the message line says so."""
    records_of_before_round(quorvan)  # its records popup closed
    quorvan._scene_records_path = quorvan.PLAYER_RECORD_PATH
    quorvan.PLAYER_RECORD_PATH = os.path.join(tempfile.mkdtemp(), ".player_records.dat")
    os.mkdir(quorvan.PLAYER_RECORD_PATH)
    quorvan.update_player_records(True, total_score=120)


def records_kept_again(quorvan):
    quorvan.PLAYER_RECORD_PATH = quorvan._scene_records_path
    del quorvan._scene_records_path, quorvan._records_not_kept_told


def outbox_not_kept(quorvan):
    """A signed-in round's end with a file in the outbox folder's place: the message line says the
    records are not saved on this device."""
    records_of_before_round(quorvan)  # its records popup closed
    blocker = os.path.join(tempfile.mkdtemp(), "full")
    open(blocker, "wb").close()
    quorvan._scene_outbox_path = quorvan._UNSENT_RECORDS_PATH
    quorvan._UNSENT_RECORDS_PATH = os.path.join(blocker, ".unsent_records.dat")
    quorvan.IS_LOGGED_IN, quorvan._uploads_account = True, "7"
    quorvan.update_player_records(True, total_score=120)


def outbox_kept_again(quorvan):
    quorvan._UNSENT_RECORDS_PATH = quorvan._scene_outbox_path
    quorvan.IS_LOGGED_IN, quorvan._uploads_account = False, None
    quorvan._records_held_in_memory.clear()
    del quorvan._scene_outbox_path


def skip_counter_call(quorvan):
    quorvan.GameScreen.human_player = types.SimpleNamespace(has_anti_called=False, skip_anti_call=False)
    quorvan.open_anticall_popup()


SCENES = [
    Scene("records_popup_before_round", records_before_round),
    Scene("records_popup_level_and_title_up", records_after_level_and_title_up),
    Scene("records_popup_lost", records_lost_round),
    Scene("records_popup_hostile_values_refused", records_hostile_values_refused),
    Scene("records_popup_largest_round_total", records_largest_round_total),
    Scene("records_not_kept", records_not_kept, after=records_kept_again),
    Scene("outbox_not_kept", outbox_not_kept, after=outbox_kept_again),
    Scene("anticall_popup", skip_counter_call),
]
