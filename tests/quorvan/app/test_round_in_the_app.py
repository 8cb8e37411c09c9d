"""The application itself, started in a fresh interpreter on a fresh home and offline, plays one
seeded round on auto play against the bots to its result, then is closed; started again on the
same home, it goes on from the records of the first start."""
import pytest

from quorvan.table_opening import ROUND_SETTLED

# Runs inside the application's own interpreter: a clock driver presses New once the single-player
# table is up (and again after a deal in which nobody called), calls with the first calling button
# that opens when the person calls, keeps auto play on, buries a bottom through the card buttons and
# Assign when the person is host, and stops the application once the round's end is shown: its thread
# has ended and the updates it posted have run. Once the tricks have begun, the round goes faster.
DRIVER = ROUND_SETTLED + """
import random, time
from kivy.app import App
from kivy.clock import Clock

quorvan._round_control.set_pace({pace})
if not {first_run}:
    quorvan.IS_FIRST_TIME_RUN = False
screen = quorvan.GameScreen
control = quorvan._round_control
seen = {{"pressed_at": None, "deals": 0, "called": False, "buried": 0}}
deadline = time.monotonic() + {limit}


def press(button):
    button.dispatch("on_release")


def bury_eight(root):
    human = screen.human_player
    if human is None or screen.host_player != 0 or len(human.hand) != 33 or human.ready_to_assign_bottom.is_set():
        return
    if root.assign_button.disabled or human.selected_cards:
        return
    buttons = [b for b in root.hand_layout.walk(restrict=True) if hasattr(b, "card")]
    if len(buttons) != 33:
        return  # the hand with the bottom is not drawn yet
    called = (quorvan.LEAD_RANK, quorvan.called_suit)
    chosen = [b for b in buttons if b.card != called][-8:]
    for button in chosen:
        press(button)
    press(root.assign_button)
    seen["buried"] += 1


def drive(dt):
    app = App.get_running_app()
    if app is None or getattr(app, "sm", None) is None or app.sm.current != "single_player":
        return
    root = app.sm.get_screen("single_player").root
    if time.monotonic() > deadline:
        seen["timed_out"] = True
        app.stop()
        return
    if seen["pressed_at"] is None or (quorvan.shutdown_flag.is_set() and not screen.is_called
                                      and not control.live_round_threads()
                                      and time.monotonic() - seen["pressed_at"] > 5.5):
        if root.new_button.disabled:
            return
        if seen["pressed_at"] is None:
            random.seed({seed})
            report(start_records=dict(quorvan.player_records))
        seen["pressed_at"] = time.monotonic()
        seen["deals"] += 1
        press(root.new_button)
        return
    if quorvan.trick_history and not seen.get("tricks_begun"):
        seen["tricks_begun"] = True
        control.set_pace(0.005)  # what the tricks wait for, at a two-hundredth
    if {calls} and not screen.is_called and not seen["called"]:
        for button in root.calling_buttons[:4]:
            if not button.disabled:
                seen["called"] = True
                press(button)
                return
    if screen.is_called and not quorvan.is_game_over:
        quorvan.is_auto_play = True  # the table's reset for the round switches it off
        bury_eight(root)
    if quorvan.is_game_over and not quorvan.shutdown_flag.is_set() and round_settled():
        human = screen.human_player
        report(total_attack_score=screen.total_attack_score, in_attack_team=bool(human.in_attack_team),
               host=screen.host_player, is_showing_bottom=screen.is_showing_bottom,
               score_box=root.score_label_2.text, hands=[len(h) for h in quorvan.saved_hands],
               played=sum(len(cards) for trick in quorvan.trick_history for _, cards in trick),
               bottom=len(screen.bottom_cards), tricks=len(quorvan.trick_history),
               records=dict(quorvan.player_records), human_records=dict(human.player_records or {{}}),
               history_enabled=not root.history_button.disabled, new_enabled=not root.new_button.disabled,
               buried=seen["buried"], deals=seen["deals"], called=seen["called"], record_path=str(quorvan.PLAYER_RECORD_PATH))
        app.stop()


Clock.schedule_interval(drive, 0.05)
quorvan.main()
report(stopped=True, timed_out=seen.get("timed_out", False),
       saved_records=quorvan.token_manager.load_encrypted_local_json(quorvan.PLAYER_RECORD_PATH, None))
"""


def problems_in(log):
    """Error lines of the application's own log, and any trace; less Kivy's missing sound device."""
    return [line for line in log.splitlines()
            if " | ERROR | " in line or (" | CRITICAL | " in line and " | kivy | " not in line)
            or line.startswith("Traceback")]


def play_offline(runner, seed, calls, first_run=False):
    """A start on the runner's home, offline, that plays the round of `seed`; the run keeps the text
    its log had at its end (a later start on the home begins a new log). Unless it is the
    installation's first run (with its pause and its tour over the table), the start is taken as a
    later one."""
    # Where the person calls, a deal slow enough for the driver to see a calling button open.
    pace = 0.05 if calls else 0.02
    run = runner(DRIVER.format(pace=pace, seed=seed, calls=calls, limit=200, first_run=first_run), web_base=None,
                 timeout=300)
    run.calls = calls
    run.reports["log"] = run.log if "data_dir" in run.reports else ""
    return run


FIRST_START = (7, False)


@pytest.fixture(scope="module")
def first_start(tmp_path_factory):
    """The first start of an installation, offline, in which the bots call: (runner, run)."""
    from quorvan.startup_runner import StartupRunner
    runner = StartupRunner(tmp_path_factory.mktemp("app_round"), server_url=None)
    return runner, play_offline(runner, *FIRST_START, first_run=True)


@pytest.fixture(scope="module", params=[FIRST_START, (3, True)], ids=["bots_call", "the_person_calls"])
def round_run(request, tmp_path_factory):
    if request.param == FIRST_START:
        return request.getfixturevalue("first_start")[1]
    from quorvan.startup_runner import StartupRunner
    return play_offline(StartupRunner(tmp_path_factory.mktemp("app_round"), server_url=None), *request.param)


def test_the_round_is_played_to_its_result_and_the_application_closes(round_run):
    run = round_run
    assert run.import_error is None
    assert run.returncode == 0, run.stderr[-3000:]
    assert run["stopped"] and not run["timed_out"], "the round did not reach its result"
    assert run["hands"] == [0, 0, 0, 0] and run["played"] == 100
    assert run["bottom"] == 8 and run["is_showing_bottom"] == 2
    assert run["history_enabled"] and run["new_enabled"]
    assert run["buried"] == (1 if run["host"] == 0 else 0)
    if run.calls:
        assert run["called"] and run["host"] == 0, "the person's call did not make the person host"
    assert "==== Game over for this round. =====" in run["log"]
    assert "==== Tablora has exited. ====" in run["log"]
    assert not problems_in(run["log"]), problems_in(run["log"])


def test_the_result_agrees_with_the_score_and_the_records(round_run):
    run = round_run
    score = run["total_attack_score"]
    assert score >= 0 and score % 5 == 0
    assert run["score_box"] == str(score)
    won = (score >= 80) == run["in_attack_team"]
    records = run["records"]
    assert (records["total_winning_rounds"], records["total_losing_rounds"]) == ((1, 0) if won else (0, 1))
    assert records["current_exp"] > 0 or records["current_level"] > 0
    assert run["human_records"] == records
    # Offline and below the sign-in level, the records are kept on this device.
    assert run["saved_records"] == records


def won(run):
    return (run["total_attack_score"] >= 80) == run["in_attack_team"]


@pytest.fixture(scope="module")
def two_starts(first_start):
    """Two offline starts of one installation, one round each: the first start, then one more."""
    runner, first = first_start
    return [first, play_offline(runner, 5, False)]


def test_an_offline_start_goes_on_from_the_records_of_the_one_before(two_starts):
    first, second = two_starts
    for run in two_starts:
        assert run.returncode == 0 and run["stopped"] and not run["timed_out"], run.stderr[-3000:]
    assert first["start_records"]["total_losing_rounds"] + first["start_records"]["total_winning_rounds"] == 0
    assert second["start_records"] == first["saved_records"]
    records = second["saved_records"]
    results = [won(run) for run in two_starts]
    assert (records["total_winning_rounds"], records["total_losing_rounds"]) == (results.count(True),
                                                                                 results.count(False))
    totals = {outcome: [run["total_attack_score"] for run in two_starts if won(run) == outcome] for outcome in (True, False)}
    assert records["best_winning_score"] == max(totals[True], default=0)
    assert records["worst_losing_score"] == max(totals[False], default=0)
    before = first["saved_records"]
    assert (records["current_level"], records["current_exp"]) > (before["current_level"], before["current_exp"])
    assert not problems_in(second["log"]), problems_in(second["log"])
