"""The application's own screens: the splash screen, and the start-up that opens the table."""
import time

from screen_scenes import Scene, nothing_over_the_table


def splash(connected):
    def table(quorvan):
        quorvan.isConnected = connected  # the reachability the module measured at load time
        return quorvan.SplashScreen(name="splash")
    return table


def started_application(quorvan):
    """The application as its run builds it; the window keeps the profile's size."""
    quorvan.RUNNING_WINDOW_SIZE = tuple(quorvan.Window.size)
    quorvan.IS_FIRST_TIME_RUN = False
    quorvan.NO_AUDIO_DRIVER = True  # the start-up's "Sound Device" warning, as on this machine
    application = quorvan.TabloraApp()
    quorvan._render_application = application
    return application.build()


def until_the_table_opens(quorvan):
    from kivy.base import EventLoop
    application = quorvan._render_application
    deadline = time.monotonic() + 20
    while application.sm.current != "single_player" or application.sm.transition.is_active:
        if time.monotonic() > deadline:
            raise RuntimeError("the start-up did not open the single-player screen")
        EventLoop.idle()


SCENES = [Scene("splash_online", nothing_over_the_table, splash(True)),
          Scene("splash_offline", nothing_over_the_table, splash(False)),
          Scene("startup", until_the_table_opens, started_application)]
