"""A typed nickname of blanks only: drawn, the seat shows no name at all, as for a nickname of
control characters only, which Apply Settings takes as an empty field."""
import json

import pytest


def stored():
    from QuorvCode import savedata
    with open(savedata.params_path(), encoding="utf-8") as f:
        return json.load(f)


@pytest.mark.parametrize("typed", ["   ", "\t\t", "\u3000", " \u2028 "], ids=["spaces", "tabs", "ideographic space",
                                                                          "line separator"])
def test_a_nickname_of_blanks_only_keeps_the_stored_one(quorvan, table, settings, signed_in, typed):
    quorvan.params["nickname"] = "Mei"
    view = settings.open()
    view.name_input.text = typed
    view.press(view.button("Apply Settings"))
    assert (quorvan.params["nickname"], stored()["nickname"], table.player0_nickname_label.text) == ("Mei",) * 3
