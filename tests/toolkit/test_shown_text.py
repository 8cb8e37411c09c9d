"""Outside text as a label gets it: drawable (no lone surrogate, no control character drawn as a
box or cutting the line at a NUL) and cut to what its place holds, in code points, with "…"."""
import pytest

KINDS = [("Name", 20), ("ChatLine", 100), ("Notice", 80), ("Figure", 8), ("Address", 64)]


@pytest.fixture
def probe(kivy_window):
    import _toolkit_probe
    return _toolkit_probe


def shown(probe, value, kind="ChatLine"):
    text = probe.shown_text(value, getattr(probe.OutsideText, kind))
    text.encode("utf-8")  # what a label's drawing does: a lone surrogate fails here
    return text


@pytest.mark.parametrize("kind, length", KINDS)
@pytest.mark.parametrize("unit", ["W", "😀", "龍"])
def test_each_kind_keeps_a_text_of_its_length_and_cuts_a_longer_one(probe, kind, length, unit):
    assert shown(probe, unit * length, kind) == unit * length
    assert shown(probe, unit * (length + 1), kind) == unit * (length - 1) + "…"
    assert shown(probe, unit * 4_000_000, kind) == unit * (length - 1) + "…"


@pytest.mark.parametrize("value, text", [
    ("Nu\x00ll", "Null"),
    ("before\x00after", "beforeafter"),
    ("a\x07b\x1b[1mc\x7fd\x08e\x01f\x1ag", "ab[1mcdefg"),
    ("a\x0bb\x0cc\u2028d\u2029e\x85f\tg\nh\ri\x1fj", "a b c d e f g h i j"),
    ("C1:\x80\x9b\x9f.", "C1:."),
    ("Ada\ud800", "Ada\ufffd"),
    ("\udfff\ud800\udc80", "\ufffd\ufffd\ufffd"),
    ("\x00" * 10_000, ""),
    ("Zoë 😀 龍 ok", "Zoë 😀 龍 ok"),
], ids=["NUL in a name", "NUL in a line", "BEL ESC DEL BS and others", "breaks and tabs", "C1",
        "a lone surrogate", "lone surrogates", "only NULs", "plain text"])
def test_what_a_label_cannot_draw_is_replaced_or_left_out(probe, value, text):
    assert shown(probe, value) == text


# Each range of what is replaced or left out, at both of its edges and with the code points
# just outside them: a break or separator parts the words with a space, a control character
# is left out, a surrogate becomes U+FFFD, anything else is drawn as it is.
SPACE, LEFT_OUT, REPLACED, AS_IT_IS = "a b", "ab", "a\ufffdb", None
EDGES = [
    (0x00, LEFT_OUT), (0x08, LEFT_OUT), (0x09, SPACE), (0x0A, SPACE), (0x0B, SPACE), (0x0C, SPACE), (0x0D, SPACE),
    (0x0E, LEFT_OUT), (0x1B, LEFT_OUT), (0x1C, SPACE), (0x1D, SPACE), (0x1E, SPACE), (0x1F, SPACE),
    (0x20, AS_IT_IS), (0x7E, AS_IT_IS), (0x7F, LEFT_OUT), (0x80, LEFT_OUT), (0x84, LEFT_OUT), (0x85, SPACE),
    (0x86, LEFT_OUT), (0x9F, LEFT_OUT), (0xA0, AS_IT_IS), (0x2027, AS_IT_IS), (0x2028, SPACE), (0x2029, SPACE),
    (0x202A, AS_IT_IS), (0xD7FF, AS_IT_IS), (0xD800, REPLACED), (0xDFFF, REPLACED), (0xE000, AS_IT_IS),
]


@pytest.mark.parametrize("code_point, text", EDGES, ids=[f"U+{c:04X}" for c, _ in EDGES])
def test_each_range_of_what_a_label_cannot_draw_ends_where_it_should(probe, code_point, text):
    value = "a" + chr(code_point) + "b"
    assert shown(probe, value) == (value if text is AS_IT_IS else text)


def test_what_is_left_out_does_not_count_towards_the_length(probe):
    assert shown(probe, "\x00" * 50 + "x" * 20, "Name") == "x" * 20
    assert shown(probe, "x" * 19 + "\x07" * 10_000 + "y", "Name") == "x" * 19 + "y"
    assert shown(probe, "x" * 19 + "\x07" * 10_000 + "yz", "Name") == "x" * 19 + "…"
    assert shown(probe, "a\ud800" + "b" * 30, "Name") == "a\ufffd" + "b" * 17 + "…"


@pytest.mark.parametrize("value, text", [(12345678, "12345678"), (123456789, "1234567…"), (None, "None"),
                                         (2.5, "2.5")])
def test_a_value_that_is_no_text_is_shown_as_its_str(probe, value, text):
    assert shown(probe, value, "Figure") == text
