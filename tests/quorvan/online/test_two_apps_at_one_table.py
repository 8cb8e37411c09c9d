"""Two applications, each in a process of its own, at one table of the stand-in: Ann hosts and
presses Start half a second after each round ends, Bea is her guest, and Bea's table socket runs
1.5 s behind her presence socket, later than the gap between two rounds with the stand-in's
instant deal. Each application's own waits, and its debounced presses, run at a tenth of their
length, so the lag is as long against them as 15 s is at the full pace. Each plays every turn
of their own seat, no round ends with an invalid play, and every result is counted once, in
each application and at the server. (The longer lags of a trial: tests/support/two_apps.py run
as a script.)"""
import time

import pytest

from support.gameserver import GameServer
from support.two_apps import TwoApps

GAP = 0.5
ROUNDS = 2
PACE = 0.1


@pytest.fixture
def apps(tmp_path):
    server = GameServer()
    settings = server.round_settings
    settings.seed, settings.turn_timeout, settings.deal_pause, settings.call_window = 11, 15.0, 0.0, 0.0
    made = TwoApps(server, tmp_path, pace=PACE)
    yield made
    made.close()
    server.close()


def test_a_guest_whose_table_socket_runs_behind_plays_every_round_of_her_own(apps):
    apps.guest.path.lag["gametable"] = 1.5
    numbers = []
    for _ in range(ROUNDS):
        numbers.append(apps.play_round(seconds=240, every_turn_answered=True))
        time.sleep(GAP)
    apps.wait_for_results(60)
    assert apps.ends == ["finished"] * ROUNDS
    for app in apps.apps:
        for number in numbers:
            turns = apps.turns(app, number)
            assert len(turns) > 10 and all(answered for _, _, answered in turns), \
                f"round {number + 1}: the server played {sum(not t[2] for t in turns)} of the {app.role}'s turns"
        assert apps.uploads(app) == ROUNDS
        assert apps.records(app) == apps.server_records(app)
        assert apps.server_records(app)["total_winning_rounds"] + apps.server_records(app)["total_losing_rounds"] \
            == ROUNDS
