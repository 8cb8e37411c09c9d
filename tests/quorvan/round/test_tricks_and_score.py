"""Tricks, voids, the partner reveal and the round's score, on short rounds resumed from a record."""
import pytest

VOIDS = ["♠", "♥", "♣", "♦", "TRUMP"]


@pytest.fixture
def short_round(quorvan, table, rounds, clock, monkeypatch):
    """short_round(hands, leader=..., attack=..., ...) plays the given hands to the end."""
    quorvan.is_auto_play = True
    for name in ("partner_revealed_message", "protect_host_message_f", "protect_host_message_s",
                 "player_partner_text_1", "player_partner_text_2"):
        setattr(quorvan, name, name)
    scripts = {}

    class ScriptedBot(quorvan.RuleBasedBot):
        def play(self, trick):
            plays = scripts.get(self.player_id)
            return plays.pop(0) if plays else super().play(trick)

    monkeypatch.setattr(quorvan, "RuleBasedBot", ScriptedBot)
    progress = []
    quorvan.api_client = type("Server", (), {"update_game_progress": lambda self, r=None, bonus_exp=False:
                                             progress.append(r)})()

    def play(hands, leader, attack, host=1, total=0, bottom=(), trump="♥", called="♥", signed_in=False,
             script=None, revealed=False):
        defense = [s for s in range(4) if s not in attack]
        scripts.clear()
        scripts.update(script or {})
        quorvan.saved_hands = [list(h) for h in hands]
        quorvan.saved_scores = [0, 0, 0, 0]
        quorvan.saved_teams = [defense, list(attack)]
        quorvan.saved_partners = [[p for p in (attack if s in attack else defense) if p != s] or [s]
                                  for s in range(4)]
        quorvan.saved_trick_winner = leader
        quorvan.trick_history = []
        quorvan.is_partner_revealed = revealed
        quorvan.is_anti_called = False
        quorvan.suit_empty_players = {k: [] for k in VOIDS}
        quorvan.called_suit = called
        quorvan.IS_LOGGED_IN = signed_in
        screen = quorvan.GameScreen
        screen.trump_suit, screen.trump_rank, screen.host_player = trump, "7", host
        screen.bottom_cards, screen.total_attack_score, screen.is_called = list(bottom), total, True
        quorvan.play_game_with_gui()
        clock.step(0.1)
        return progress

    return play


def test_an_off_suit_follow_teaches_the_void_of_the_led_suit(quorvan, short_round):
    # ♠ led by seat 1; seat 2 trumps (♥), seat 3 follows, seat 0 discards a ♣.
    short_round([[("4", "♣")], [("A", "♠")], [("3", "♥")], [("2", "♠")]], leader=1, attack=[0, 2])
    assert quorvan.suit_empty_players == {"♠": [2, 0], "♥": [], "♣": [], "♦": [], "TRUMP": []}


def test_a_trump_lead_teaches_the_trump_void_only(quorvan, short_round):
    short_round([[("A", "♥")], [("2", "♠")], [("3", "♥")], [("4", "♦")]], leader=0, attack=[0, 2])
    assert quorvan.suit_empty_players == {"♠": [], "♥": [], "♣": [], "♦": [], "TRUMP": [1, 3]}


def test_a_pair_answered_by_one_card_of_the_suit_and_another_lists_the_seat_once(quorvan, short_round):
    hands = [[("9", "♣"), ("8", "♣")], [("K", "♠"), ("K", "♠")], [("3", "♠"), ("4", "♦")], [("5", "♠"), ("6", "♠")]]
    short_round(hands, leader=1, attack=[0, 2])
    assert quorvan.suit_empty_players["♠"] == [2, 0]


SEVENS = [("7", "♥"), ("7", "♥")]
ONE = [("7", "♥")]
CLUBS = [[("2", "♣"), ("3", "♣")], [("4", "♣"), ("5", "♣")], [("6", "♣"), ("8", "♣")]]


@pytest.mark.parametrize("hands, leader, host, attack, script, line", [
    pytest.param([[("2", "♣")], [("3", "♣")], ONE, [("4", "♣")]], 1, 1, [0, 3], None,
                 "Player 2 revealed the called card ('7', '♥'), partner revealed", id="partner shows one"),
    pytest.param([CLUBS[0], SEVENS] + CLUBS[1:], 1, 1, [0, 2, 3], {1: [ONE, ONE]}, None,
                 id="bot host alone shows its copies one by one"),
    pytest.param([CLUBS[0], SEVENS] + CLUBS[1:], 1, 3, [0, 2], None,
                 "Player 1 revealed both called cards ('7', '♥'), 1-v-3", id="both copies at once"),
    pytest.param([SEVENS] + CLUBS, 0, 0, [1, 2, 3], {0: [ONE, ONE]},
                 "Player 0 revealed the second called card ('7', '♥'), 1-v-3", id="person alone, second copy"),
])
def test_the_partner_reveal(quorvan, short_round, caplog, hands, leader, host, attack, script, line):
    short_round(hands, leader=leader, host=host, attack=attack, script=script)
    reveals = [m for m in caplog.messages if " revealed " in m]
    assert reveals == ([line] if line else [])
    assert quorvan.is_partner_revealed is bool(line)


def test_a_follow_longer_than_the_lead_is_cut_and_loses_no_card(quorvan, short_round, caplog):
    hands = [[("9", "♣"), ("8", "♣")], [("K", "♠"), ("K", "♠")],
             [("3", "♠"), ("4", "♠"), ("5", "♠")], [("5", "♦"), ("6", "♦")]]
    short_round(hands, leader=1, attack=[0, 2], script={2: [[("3", "♠"), ("4", "♠"), ("5", "♠")]]})
    assert "Error: Player 2 played 3 cards, expected 2." in caplog.messages
    assert quorvan.trick_history[0][1] == (2, [("3", "♠"), ("4", "♠")])
    assert quorvan.saved_hands[2] == [("5", "♠")]


BOTTOM_25 = [("K", "♣"), ("10", "♣"), ("5", "♣"), ("2", "♣"), ("3", "♣"), ("4", "♣"), ("6", "♣"), ("8", "♣")]
BOTTOM_20 = [("K", "♣"), ("10", "♣")] + [("2", "♦")] * 6


@pytest.mark.parametrize("total, bottom, pair, expected, won", [
    (20, BOTTOM_25, False, 80, True),    # 20 + 10 on the table, 25 × 2 in the bottom
    (19, BOTTOM_25, False, 79, False),
    (20, BOTTOM_25, True, 20 + 20 + 100, True),  # a pair last: × 4
])
def test_the_attackers_last_trick_doubles_the_bottom(quorvan, short_round, table, total, bottom, pair, expected,
                                                      won):
    if pair:  # seat 0 (attacking) leads a pair of kings
        hands = [[("K", "♠"), ("K", "♠")], [("2", "♠"), ("3", "♠")], [("4", "♠"), ("6", "♠")], [("8", "♠"), ("9", "♠")]]
    else:
        hands = [[("K", "♠")], [("2", "♠")], [("3", "♠")], [("4", "♠")]]
    short_round(hands, leader=0, attack=[0, 2], total=total, bottom=bottom)
    assert quorvan.GameScreen.total_attack_score == expected
    assert table.root.message_label.text == ("protect_host_message_f" if won else "protect_host_message_s")
    opened = [args for name, args in table.calls if name == "open_records_popup"]
    assert opened[0][0] is won


@pytest.mark.parametrize("total, abnormal", [(180, False), (190, True)])
def test_more_than_all_points_is_an_abnormal_round(quorvan, short_round, caplog, total, abnormal):
    hands = [[("2", "♠")], [("3", "♠")], [("A", "♠")], [("4", "♠")]]  # seat 2 (attacking) wins, no points
    progress = short_round(hands, leader=0, attack=[0, 2], total=total, bottom=BOTTOM_20, signed_in=True)
    if abnormal:
        assert "Abnormal scores!" in caplog.messages
        assert quorvan.GameScreen.total_attack_score == 0
        assert progress[0] == {"table_score": 0, "bottom_score": 0, "last_trick_length": 1}
    else:
        assert quorvan.GameScreen.total_attack_score == 180 + 20 * 2
        assert progress[0] == {"table_score": 180, "bottom_score": 20, "last_trick_length": 1}


def test_a_defenders_last_trick_leaves_the_bottom_out(quorvan, short_round):
    hands = [[("2", "♠")], [("A", "♠")], [("3", "♠")], [("4", "♠")]]  # seat 1 (defending) wins
    short_round(hands, leader=0, attack=[0, 2], total=50, bottom=BOTTOM_25)
    assert quorvan.GameScreen.total_attack_score == 50


def test_a_resumed_round_shows_its_scores_after_the_table_is_cleared(quorvan, short_round, table):
    hands = [[("2", "♠")], [("3", "♠")], [("A", "♠")], [("4", "♠")]]
    short_round(hands, leader=0, attack=[0, 2], host=1, revealed=True)
    names = table.names()
    first_scores = names.index("update_player_score")
    assert names.index("clear_host_label") < names.index("update_host_label") < first_scores
    assert names.index("update_trump_display") < names.index("update_score_display") < first_scores
    assert table.root.player_host_label[3].text == "player_partner_text_1"  # the host's partner


@pytest.mark.parametrize("rounds_between, reminded", [(1, True), (2, False)])
def test_a_signed_out_player_is_reminded_every_so_many_rounds(quorvan, short_round, table, clock,
                                                              rounds_between, reminded):
    quorvan.REGISTER_REMINDER_ROUNDS = rounds_between
    quorvan.register_reminder_count = 0
    hands = [[("2", "♠")], [("3", "♠")], [("A", "♠")], [("4", "♠")]]
    short_round(hands, leader=0, attack=[0, 2])
    clock.step(5.0)
    popups = [args for name, args in table.calls if name == "open_warning_popup"]
    logins = [args for name, args in table.calls if name == "open_login_popup"]
    if reminded:
        assert popups == [("Login Reminder", "By creating a free account and logging in, \nyour game experience "
                           "will be saved on the server, \nand can be synchronized across different devices.", True)]
        assert logins == [(None,)] and quorvan.register_reminder_count == 0
        assert table.root.message_label.text == "" and table.root.new_button.disabled is False
    else:
        assert popups == logins == [] and quorvan.register_reminder_count == 1


def test_a_round_finished_on_auto_play_leaves_its_disabled_button_reading_auto(quorvan, short_round, table):
    """Auto play ends with the round: the disabled button reads what the next round starts with."""
    button = table.root.auto_play_button
    button.text = quorvan.manual_button_text  # the person switched auto play on
    short_round([[("2", "♠")], [("3", "♠")], [("A", "♠")], [("4", "♠")]], leader=0, attack=[0, 2])
    assert button.disabled and button.text == quorvan.auto_button_text == "Auto"
