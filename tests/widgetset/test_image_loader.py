"""The loader of the AsyncImage widgets: every picture loads, and the loader leaves no clock
event that runs at every frame once nothing is left to load."""
from support.kivy_env import step_until
from widgetset.helpers import write_png


def frame_events():
    """The callbacks run at every frame, but for animations an earlier test may have left running."""
    from kivy.animation import Animation
    from kivy.clock import Clock
    callbacks = [event.get_callback() for event in Clock.get_events() if event.loop and event.timeout == 0]
    return [callback for callback in callbacks if not isinstance(getattr(callback, "__self__", None), Animation)]


def test_pictures_load_in_turn_and_the_clock_goes_quiet_after_each(ws, clock, tmp_path):
    for turn in range(2):  # the second after the loader has gone quiet
        sizes = [(4 + n, 3 + turn) for n in range(3)]
        images = [ws.AsyncImage(source=write_png(tmp_path / f"p{turn}{n}.png", *size), nocache=True)
                  for n, size in enumerate(sizes)]
        step_until(clock, lambda: all(image.texture is not None and tuple(image.texture.size) == size
                                      for image, size in zip(images, sizes)))
        clock.step(0.1, frames=3)
        assert frame_events() == []


def test_a_picture_whose_outcome_a_test_end_dropped_loads_in_the_next_test(ws, clock, tmp_path):
    from support.kivy_env import drain_image_loader, image_loader_work
    from support.threads import abandon_background_calls, background_calls, wait_for_background_calls
    picture = write_png(tmp_path / "p.png", 6, 5)
    ws.RobustImage(source=picture, nocache=True)
    step_until(clock, lambda: background_calls() or ws.RobustImage._downloads)
    wait_for_background_calls()
    abandon_background_calls()  # the test ends before a frame shows the fetched picture
    assert image_loader_work() == {}
    later = ws.RobustImage(source=picture, nocache=True)
    step_until(clock, lambda: later.texture is not None and tuple(later.texture.size) == (6, 5))
    drain_image_loader(frame=clock.step)
