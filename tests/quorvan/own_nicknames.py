"""Nicknames a server may give the player, and how the player's own seat draws them: as other
players' names are drawn (tests/toolkit/test_shown_text.py has the rule)."""
OWN_NICKNAMES = [("a\u0000b", "ab"), ("line1\nline2\rline3\tend", "line1 line2 line3 e…"),
                 ("Ada\ud800", "Ada\ufffd"), ("N" * 100, "N" * 19 + "…")]
OWN_NICKNAME_IDS = ["NUL", "line breaks and a tab", "a lone surrogate", "longer than a seat"]
