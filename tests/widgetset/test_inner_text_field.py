"""_BareTextInput and _DebouncedPasteInner: no backgrounds, typed text centred, the paste guard,
no lone surrogate and a length cap on every path text comes in by."""
import types

import pytest


def text_width(field, text):
    """The width Kivy's own field gives the text, the oracle for the centring."""
    return field._get_text_width(text, field.tab_width, None)


@pytest.fixture
def clipboard(monkeypatch):
    """The text field's clipboard, replaced by one that counts its reads."""
    fake = types.SimpleNamespace(text="XY", reads=0)

    def paste():
        fake.reads += 1
        return fake.text

    fake.paste = paste
    monkeypatch.setattr("kivy.uix.textinput.Clipboard", fake)
    return fake


def test_backgrounds_given_by_the_caller_are_dropped(ws):
    field = ws._BareTextInput(background_color=[1, 0, 0, 1], background_normal="a.png",
                              background_active="b.png", background_disabled_normal="c.png")
    assert list(field.background_color) == [0, 0, 0, 0]
    assert (field.background_normal, field.background_active, field.background_disabled_normal) == ("", "", "")


@pytest.mark.parametrize("halign", [None, "left", "right"])
def test_fields_not_centred_keep_their_padding(ws, clock, shown, halign):
    options = {} if halign is None else {"halign": halign}
    field = shown(ws._BareTextInput(text="abc", padding=[10, 5, 10, 5], size_hint=(None, None), size=(300, 40),
                                    **options))
    clock.step(frames=3)
    field.text = "a much longer text"
    clock.step(frames=3)
    assert field._h_center is False and list(field.padding) == [10, 5, 10, 5]


@pytest.mark.parametrize("padding, even", [
    ([10, 5, 20, 5], [10, 5, 10, 5]),
    ([30, 5, 0, 7], [0, 5, 0, 7]),
    ([16, 12, 16, 12], [16, 12, 16, 12]),
])
def test_centred_field_evens_its_side_paddings(ws, clock, shown, padding, even):
    field = shown(ws._BareTextInput(text="abc", halign="center", padding=padding, size_hint=(None, None),
                                    size=(300, 40)))
    assert field._h_center is True and list(field.padding) == padding
    clock.step()
    assert list(field.padding) == even and field.halign == "center"


@pytest.mark.parametrize("text", ["", "abc", "a longer line of text"])
def test_centred_text_and_caret_stand_in_the_middle(ws, clock, shown, text):
    field = shown(ws._BareTextInput(halign="center", padding=[40, 5, 4, 5], size_hint=(None, None),
                                    size=(300, 40), pos=(0, 0)))
    clock.step()
    field.text = text
    field.cursor = (len(text), 0)
    clock.step(frames=2)
    assert field.cursor_pos[0] == pytest.approx((300 + text_width(field, text)) / 2, abs=1.5)


def test_a_paste_within_the_window_is_dropped(ws, clock, clipboard):
    field = ws._DebouncedPasteInner()
    clock.step()
    assert field._paste_lock is False
    assert field.paste() is None
    clock.step(0.05)
    field.paste()
    assert field.text == "XY" and clipboard.reads == 1 and field._paste_lock is True
    clock.step(0.05)  # 0.1 s after the first paste
    field.paste()
    assert field.text == "XYXY" and clipboard.reads == 2


def test_pastes_while_locked_do_not_extend_the_window(ws, clock, clipboard):
    field = ws._DebouncedPasteInner()
    clock.step()
    field.paste()
    for _ in range(4):
        clock.step(0.02)
        field.paste()
    clock.step(0.02)
    assert field._paste_lock is False
    field.paste()
    assert field.text == "XYXY"


def test_a_failed_paste_raises_and_does_not_lock_the_field(ws, clock, clipboard):
    field = ws._DebouncedPasteInner()
    clock.step()

    def broken():
        raise RuntimeError("clipboard unavailable")

    clipboard.paste = broken
    with pytest.raises(RuntimeError, match="clipboard unavailable"):
        field.paste()
    clock.step(0.1)
    clipboard.paste = lambda: "ok"
    field.paste()
    assert field.text == "ok"


def test_bare_field_pastes_every_time(ws, clock, clipboard):
    field = ws._BareTextInput()
    clock.step()
    field.paste()
    field.paste()
    assert field.text == "XYXY"


MOST = 2000  # code points a field holds


def field_of(ws, shown, kind):
    """The inner text field of each way the game builds one, shown in the window."""
    if kind == "rounded":
        return shown(ws.RoundedInput()).input
    if kind == "password":
        return shown(ws.PasswordField()).password_input.input
    return shown(getattr(ws, kind)(multiline=kind == "_BareTextInput"))


FIELD_KINDS = ["_BareTextInput", "_DebouncedPasteInner", "rounded", "password"]


def drawn(field):
    """What the field's drawing does with its lines: a lone surrogate fails here."""
    field._refresh_text(field.text)
    for line in field._lines:
        line.encode("utf-8")


@pytest.mark.parametrize("kind", FIELD_KINDS)
@pytest.mark.parametrize("text, kept", [
    ("Ann\ud800", "Ann"),
    ("\udfff\ud800x\udc80", "x"),
    ("Zoë 😀 龍", "Zoë 😀 龍"),
    ("N" * 1_048_588, "N" * MOST),
    ("😀" * (MOST + 1), "😀" * MOST),
], ids=["a lone surrogate", "lone surrogates", "astral and accented", "a pasted megabyte", "one past the cap"])
def test_a_text_set_on_a_field_holds_no_lone_surrogate_and_no_more_than_the_cap(ws, clock, shown, kind, text, kept):
    field = field_of(ws, shown, kind)
    field.text = text
    clock.step()
    assert field.text == kept
    drawn(field)


@pytest.mark.parametrize("kind", FIELD_KINDS)
def test_typing_and_pasting_leave_out_lone_surrogates_and_stop_at_the_cap(ws, clock, shown, clipboard, kind):
    field = field_of(ws, shown, kind)
    clock.step()
    field.insert_text("a\ud800b")
    assert field.text == "ab"
    clipboard.text = "\udc80" + "x" * 3000
    field.paste()
    assert field.text == "ab" + "x" * (MOST - 2)
    field.insert_text("y")
    assert field.text == "ab" + "x" * (MOST - 2)
    field.do_backspace()
    field.insert_text("yz")
    assert field.text == "ab" + "x" * (MOST - 3) + "y"
    drawn(field)
