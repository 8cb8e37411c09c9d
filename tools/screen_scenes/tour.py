"""The first-run tour over the single-player screen: its first step, also after a resize of the
window, the calling buttons as one group, and the last step with Done."""
import time

from screen_scenes import Scene, resize_away_and_back


def frames_until(done, seconds=5.0):
    from kivy.base import EventLoop
    give_up = time.monotonic() + seconds
    while not done() and time.monotonic() < give_up:
        EventLoop.idle()
    if not done():
        raise RuntimeError("the tour step did not show")


def tour_at(step):
    """Starts the tour as the application does and presses Next until step `step` (from 1) shows."""
    def show(quorvan):
        screen = quorvan.GameScreen.game_app
        overlay = quorvan.TourOverlay(language="ENG")
        screen.parent.add_widget(overlay)
        overlay.hide()
        quorvan.start_single_player_tour(overlay=overlay, screen=screen, language=quorvan.language)
        frames_until(lambda: overlay.visible)
        for _ in range(step - 1):
            shown = overlay.text
            overlay._on_next()
            frames_until(lambda: overlay.text != shown)
    return show


def tour_step_1_after_resize(quorvan):
    quorvan.GameScreen.human_player = None  # a first run: no hand for the resize to draw
    tour_at(1)(quorvan)
    resize_away_and_back()


SCENES = [Scene("tour_step_1", tour_at(1)), Scene("tour_step_1_after_resize", tour_step_1_after_resize), Scene("tour_step_11", tour_at(11)), Scene("tour_step_12", tour_at(12)), Scene("tour_step_13", tour_at(13))]
