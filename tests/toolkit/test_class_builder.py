"""A Kivy widget class built from C++ behaves like one written in Python."""
import pytest

from support.kivy_env import collected


@pytest.fixture
def probe(kivy_window):
    import _toolkit_probe
    return _toolkit_probe


def test_class_has_both_kivy_bases_and_module(probe):
    from kivy.uix.behaviors import ButtonBehavior
    from kivy.uix.floatlayout import FloatLayout
    cls = probe.ProbeButton
    assert cls.__mro__[1:3] == (ButtonBehavior, FloatLayout)
    assert cls.__module__ == "_toolkit_probe"
    assert cls.__name__ == "ProbeButton"
    assert type(cls) is type(FloatLayout)  # Kivy's widget metaclass, not plain type


def test_keywords_set_properties_and_own_keywords_are_popped(probe):
    button = probe.ProbeButton(caption="hello", tag="seat-2", size=(30, 40))
    assert button.caption == "hello"
    assert button.tag == "seat-2"
    assert tuple(button.size) == (30, 40)
    assert probe.ProbeButton().caption == "none"
    assert probe.ProbeButton().tag == "untagged"


def test_positional_arguments_are_refused(probe):
    with pytest.raises(TypeError):
        probe.ProbeButton("caption")


def test_kivy_property_is_a_real_property(probe):
    button = probe.ProbeButton()
    seen = []
    button.bind(caption=lambda w, v: seen.append(v))
    button.caption = "changed"
    assert seen == ["changed"]
    assert button.property("caption").defaultvalue == "none"


def test_methods_bind_with_names_defaults_and_keyword_only(probe):
    button = probe.ProbeButton(caption="x")
    assert button.describe(">") == ">x"
    assert button.describe(prefix="-", times=3) == "-x-x-x"
    with pytest.raises(TypeError):
        button.describe("-", 3)  # times is keyword-only
    assert button.count_args(1, 2, 3, a=4) == (3, 1)


def test_class_static_and_accessors(probe):
    made = probe.ProbeButton.make(caption="from-cls")
    assert isinstance(made, probe.ProbeButton) and made.caption == "from-cls"
    assert probe.ProbeButton.double(2.5) == 5.0
    button = probe.ProbeButton(size=(10, 20))
    assert button.area == 200
    with pytest.raises(AttributeError):
        button.area = 1
    button.label = "via accessor"
    assert button.caption == "via accessor"
    assert probe.ProbeButton.KIND == "probe"


def test_press_dispatches_on_press(probe):
    button = probe.ProbeButton()
    button.dispatch("on_press")
    button.dispatch("on_press")
    assert button.press_count == 2


def test_canvas_follows_pos_and_size(probe, clock):
    button = probe.ProbeButton()
    rect = button._rect
    before = button.redraw_count
    button.pos = (5, 6)
    button.size = (70, 80)
    assert tuple(rect.pos) == (5, 6)
    assert tuple(rect.size) == (70, 80)
    assert button.redraw_count == before + 2


def test_subclass_in_python_keeps_cooperative_init(probe):
    class Child(probe.ProbeButton):
        def __init__(self, **kwargs):
            self.extra = kwargs.pop("extra")
            super().__init__(**kwargs)

    child = Child(extra=1, tag="t", caption="c")
    assert (child.extra, child.tag, child.caption) == (1, "t", "c")


def test_widget_is_collected_after_last_reference(probe, kivy_window):
    def make():
        button = probe.ProbeButton(caption="gone")
        button.bind(on_press=button._redraw)
        return button

    assert collected(make)


def test_widget_in_a_parent_is_collected_with_it(probe, kivy_window):
    from kivy.uix.boxlayout import BoxLayout

    def make():
        box = BoxLayout()
        box.add_widget(probe.ProbeButton())
        return box

    assert collected(make)


class Meta(type):
    pass


class DerivedMeta(Meta):
    pass


class OtherMeta(type):
    pass


class WithMeta(metaclass=Meta):
    pass


class WithDerivedMeta(metaclass=DerivedMeta):
    pass


class WithOtherMeta(metaclass=OtherMeta):
    pass


class Plain:
    pass


def kivy_widget():
    from kivy.uix.widget import Widget
    return Widget


@pytest.mark.parametrize("bases, metaclass", [
    (lambda: [object], type),
    (lambda: [Plain, WithMeta], Meta),
    (lambda: [WithMeta, WithDerivedMeta], DerivedMeta),
    (lambda: [WithDerivedMeta, WithMeta], DerivedMeta),
    (lambda: [Plain, kivy_widget()], lambda: type(kivy_widget())),
], ids=["object", "plain and metaclass", "derived metaclass last", "derived metaclass first", "kivy widget"])
def test_the_most_derived_metaclass_makes_the_class(probe, bases, metaclass):
    cls = probe.build_on_bases("Built", bases())
    expected = metaclass if isinstance(metaclass, type) else metaclass()
    assert type(cls) is expected
    instance = cls(tag="made")
    assert instance.tag == "made" and isinstance(instance, tuple(bases()))


def test_unrelated_metaclasses_are_refused(probe):
    with pytest.raises(TypeError, match="^metaclass conflict among the bases$"):
        probe.build_on_bases("Clash", [WithMeta, WithOtherMeta])


def test_a_class_is_built_once(probe):
    cls, error = probe.build_twice()
    assert error == "ClassBuilder::build called twice for Twice"
    # Its constructor still calls up from the class that was built.
    assert type(cls()) is cls
