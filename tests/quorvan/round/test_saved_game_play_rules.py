"""A saved round whose tricks hold a play the table itself would refuse: a lead that is no lead,
or a follower that breaks the pair it was bound to play; and a seat counted out of a suit it
holds. Each card is where the decks allow and every total agrees, so only the rules of leading
and following can tell."""
import copy

import pytest

from quorvan.round.test_saved_game_loading import DAMAGED, loading, message, write_saved_file  # noqa: F401


def expect(holds):
    """What the change needs of the real save; its failure is no expected one."""
    if not holds:
        raise LookupError("the real save is not the one these changes were written for")


def _lead_of_two_suits(quorvan, record):
    """Trick 5's pair of 2♦ led as 2♦ and 9♠ (no points, so the scores still agree)."""
    trick = record["trick_history"][4]
    expect(trick[0] == [1, [["2", "♦"], ["2", "♦"]]])
    hand = record["saved_hands"][1]
    hand[hand.index(["9", "♠"])] = ["2", "♦"]
    trick[0][1] = [["2", "♦"], ["9", "♠"]]


def _pair_held_but_broken(quorvan, record):
    """Seat 0 holds the second K♦, so in trick 5 it held K♦ K♦ when it answered the pair of 2♦
    with K♦ and 9♦."""
    seat0, seat3 = record["saved_hands"][0], record["saved_hands"][3]
    expect([0, [["K", "♦"], ["9", "♦"]]] in record["trick_history"][4])
    i0, i3 = seat0.index(["Q", "♠"]), seat3.index(["K", "♦"])
    seat0[i0], seat3[i3] = seat3[i3], seat0[i0]


def _out_of_a_suit_it_holds(quorvan, record):
    """Seat 2 counted out of the suit of a card it still holds."""
    card = record["saved_hands"][2][0]
    suit = quorvan.get_card_suit(tuple(card), record["trump_suit"], record["trump_rank"])
    expect(2 not in record["suit_empty_players"][suit])
    record["suit_empty_players"][suit].append(2)


@pytest.mark.parametrize("change, reason", [
    (_lead_of_two_suits, "trick 5 has a lead the table would refuse"),
    (_pair_held_but_broken, "trick 5 has a play that does not answer the lead's pattern as its hand could"),
    (_out_of_a_suit_it_holds, "a seat counted out of a suit holds a card of it"),
], ids=["lead of two suits", "pair held but broken", "out of a suit it holds"])
def test_a_play_the_table_would_refuse_is_a_damaged_save(quorvan, loading, caplog, change, reason):
    record = copy.deepcopy(loading.record)
    change(quorvan, record)
    write_saved_file(record)
    loading.press()
    assert message(loading.table) == DAMAGED
    assert loading.server.updates == [] and loading.started == []
    assert [m for m in caplog.messages if m.startswith("Saved game state refused")] == [
        f"Saved game state refused: {reason}"]
