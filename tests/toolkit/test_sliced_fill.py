"""Filling a list a slice of widgets per frame: order, held places, stopping, the collector."""
import gc

import pytest

from support.kivy_env import collected

HEIGHT = 20


@pytest.fixture
def probe(kivy_window):
    import _toolkit_probe
    return _toolkit_probe


def column():
    from kivy.uix.gridlayout import GridLayout
    grid = GridLayout(cols=1, size_hint_y=None)
    grid.bind(minimum_height=grid.setter("height"))
    return grid


def label(item):
    from kivy.uix.label import Label
    return Label(text=str(item), size_hint_y=None)


def shown(grid):
    """The texts of the grid's labels top to bottom, "-" for a place held for one to come."""
    return [getattr(child, "text", "-") for child in reversed(grid.children)]


@pytest.fixture
def list_owner(on_window):
    """(owner, grid): a panel on the window holding a one-column grid to fill."""
    from kivy.uix.boxlayout import BoxLayout
    owner = on_window(BoxLayout())
    grid = column()
    owner.add_widget(grid)
    return owner, grid


def test_the_first_slice_comes_at_once_and_one_more_each_frame_in_its_place(probe, clock, list_owner):
    owner, grid = list_owner
    probe.fill_in_slices(owner, grid, list(range(8)), label, 3, HEIGHT)
    assert shown(grid) == ["0", "1", "2"] + ["-"] * 5
    clock.step()
    assert grid.height == pytest.approx(8 * HEIGHT)  # the grid has its final height from the start
    assert shown(grid) == ["0", "1", "2", "3", "4", "5", "-", "-"] and probe.fill_running(owner)
    clock.step()
    assert shown(grid) == [str(i) for i in range(8)] and not probe.fill_running(owner)
    assert [child.height for child in grid.children] == [HEIGHT] * 8
    clock.step()
    assert shown(grid) == [str(i) for i in range(8)]


def test_a_widget_takes_the_height_its_place_has_come_to(probe, clock, list_owner):
    owner, grid = list_owner
    probe.fill_in_slices(owner, grid, list(range(4)), label, 1, HEIGHT)
    for child in grid.children:
        child.height = 35  # the rows follow a bar that grew
    clock.step(frames=3)
    assert [child.height for child in grid.children] == [35] * 4


def remove_owner(probe, owner, grid):
    owner.parent.remove_widget(owner)


def start_another(probe, owner, grid):
    probe.fill_in_slices(owner, column(), ["a", "b", "c", "d"], label, 2, HEIGHT)


def empty_the_list(probe, owner, grid):
    grid.clear_widgets()


@pytest.mark.parametrize("stop, left", [
    (lambda probe, owner, grid: probe.cancel_fill(owner), ["0", "1", "2", "3"]),
    (start_another, ["0", "1", "2", "3"]),
    (remove_owner, ["0", "1", "2", "3"]),
    (empty_the_list, []),
], ids=["cancelled", "another fill", "owner removed", "list emptied"])
def test_a_stopped_fill_adds_nothing_more_and_gives_up_its_places(probe, clock, list_owner, stop, left):
    owner, grid = list_owner
    probe.fill_in_slices(owner, grid, list(range(9)), label, 2, HEIGHT)
    clock.step()
    stop(probe, owner, grid)
    clock.step(frames=6)
    assert shown(grid) == left and not probe.fill_running(owner)


@pytest.mark.parametrize("stop, left", [
    (lambda probe, owner, grid: probe.cancel_fill(owner), ["0", "1", "2"]),
    (start_another, ["0", "1", "2"]),
    (remove_owner, ["0", "1", "2"]),
    (empty_the_list, []),
], ids=["cancelled", "another fill", "owner removed", "list emptied"])
def test_a_build_that_stops_its_own_fill_ends_it_without_its_widget(probe, clock, list_owner, stop, left):
    owner, grid = list_owner

    def stopping_at_3(item):
        if item == 3:  # in the second slice, a frame of the clock
            stop(probe, owner, grid)
        return label(item)
    probe.fill_in_slices(owner, grid, list(range(9)), stopping_at_3, 2, HEIGHT)
    clock.step(frames=4)
    assert shown(grid) == left and not probe.fill_running(owner)


def test_a_fill_may_start_before_its_owner_has_a_parent(probe, clock):
    from kivy.uix.boxlayout import BoxLayout
    owner, grid = BoxLayout(), column()
    probe.fill_in_slices(owner, grid, list(range(4)), label, 2, HEIGHT)
    clock.step()
    assert shown(grid) == ["0", "1", "2", "3"]


@pytest.mark.parametrize("enabled", [True, False])
def test_the_collector_is_paused_while_a_slice_is_built_and_left_as_it_was(probe, clock, list_owner, enabled):
    owner, grid = list_owner
    during = []

    def recording(item):
        during.append(gc.isenabled())
        return label(item)
    (gc.enable if enabled else gc.disable)()
    try:
        probe.fill_in_slices(owner, grid, list(range(4)), recording, 2, HEIGHT)
        assert gc.isenabled() is enabled
        clock.step()
        assert gc.isenabled() is enabled and during == [False] * 4
    finally:
        gc.enable()


def test_a_widget_that_cannot_be_built_ends_its_fill_once(probe, clock, list_owner):
    owner, grid = list_owner

    def failing_at_3(item):
        if item == 3:
            raise ValueError("no widget for 3")
        return label(item)
    probe.fill_in_slices(owner, grid, list(range(8)), failing_at_3, 2, HEIGHT)
    with pytest.raises(ValueError, match="no widget for 3"):
        clock.step()
    assert gc.isenabled() and not probe.fill_running(owner)
    clock.step(frames=3)
    assert shown(grid) == ["0", "1", "2"]


def test_an_owner_removed_while_it_fills_is_freed(probe, clock, on_window):
    from kivy.uix.boxlayout import BoxLayout
    from kivy.uix.floatlayout import FloatLayout
    parent = on_window(FloatLayout())

    def removed_while_filling():
        owner = BoxLayout()
        grid = column()
        owner.add_widget(grid)
        parent.add_widget(owner)
        probe.fill_in_slices(owner, grid, list(range(20)), label, 2, HEIGHT)
        parent.remove_widget(owner)
        clock.step(frames=2)
        return owner
    assert collected(removed_while_filling)
