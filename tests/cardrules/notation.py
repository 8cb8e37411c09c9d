"""Cards written as in the rules' examples: "A♥ 10♠ BJ" is [("A", "♥"), ("10", "♠"), ("BJ", "BJ")]."""


def card(text):
    if text in ("BJ", "RJ"):
        return (text, text)
    return (text[:-1], text[-1])


def cards(text):
    return [card(word) for word in text.split()]
