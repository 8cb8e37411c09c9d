"""Short card notation for the bot tests: "A♠", "10♦", "RJ", "BJ"."""
from QuorvCode import cardrules


def card(text):
    if text in ("RJ", "BJ"):
        return (text, text)
    return (text[:-1], text[-1])


def cards(text):
    return [card(word) for word in text.replace(",", " ").split()]


def make_bot(hand="", trump_suit="♥", trump_rank="7", player_id=0, **attributes):
    bot = cardrules.RuleBasedBot(player_id, trump_suit, trump_rank)
    bot.hand = cards(hand) if isinstance(hand, str) else list(hand)
    for name, value in attributes.items():
        setattr(bot, name, value)
    return bot


def evaluator(hand, trump_suit="♣", trump_rank="7", **attributes):
    return cardrules.StrategicEvaluator(make_bot(hand, trump_suit, trump_rank, **attributes))


def context(**fields):
    """A FollowContext with neutral defaults for the fields a test does not care about."""
    values = dict(
        trick=[], lead_player=1, lead_cards=[], lead_pattern="single", lead_suit="♠", required_count=1,
        matched_suit="enough", matched_pattern=True, current_winner=1, current_winner_cards=[],
        current_trick_score=0, is_last_player=False, partner_is_strong=False, partner_is_lead=False,
        has_strong_lead=False, must_beat=False,
    )
    values.update(fields)
    return cardrules.FollowContext(**values)
