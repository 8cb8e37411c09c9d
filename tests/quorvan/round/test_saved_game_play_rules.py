"""A saved round whose tricks hold a play the table itself would refuse: a lead that is no lead,
or a follower that breaks the pair it was bound to play. Each card is where the decks allow and
every total agrees, so only the rules of leading and following can tell."""
import copy

import pytest

from quorvan.round.test_saved_game_loading import DAMAGED, loading, message, write_saved_file  # noqa: F401


def expect(holds):
    """What the change needs of the real save; its failure is no expected one."""
    if not holds:
        raise LookupError("the real save is not the one these changes were written for")


def _lead_of_two_suits(record):
    """Trick 5's pair of 2♦ led as 2♦ and 9♠ (no points, so the scores still agree)."""
    trick = record["trick_history"][4]
    expect(trick[0] == [1, [["2", "♦"], ["2", "♦"]]])
    hand = record["saved_hands"][1]
    hand[hand.index(["9", "♠"])] = ["2", "♦"]
    trick[0][1] = [["2", "♦"], ["9", "♠"]]


def _pair_held_but_broken(record):
    """Seat 0 holds the second K♦, so in trick 5 it held K♦ K♦ when it answered the pair of 2♦
    with K♦ and 9♦."""
    seat0, seat3 = record["saved_hands"][0], record["saved_hands"][3]
    expect([0, [["K", "♦"], ["9", "♦"]]] in record["trick_history"][4])
    i0, i3 = seat0.index(["Q", "♠"]), seat3.index(["K", "♦"])
    seat0[i0], seat3[i3] = seat3[i3], seat0[i0]


@pytest.mark.xfail(strict=True, raises=AssertionError, reason="the replay checks the suit of each play, not the lead and pair rules")
@pytest.mark.parametrize("change", [_lead_of_two_suits, _pair_held_but_broken], ids=["lead of two suits",
                                                                                  "pair held but broken"])
def test_a_play_the_table_would_refuse_is_a_damaged_save(quorvan, loading, caplog, change):
    record = copy.deepcopy(loading.record)
    change(record)
    write_saved_file(record)
    loading.press()
    assert message(loading.table) == DAMAGED
    assert loading.server.updates == [] and loading.started == []
