"""Launcher: `python -m QuorvCode` starts the game."""
import importlib
import importlib.util
import logging
import sys


def _available(name):
    try:
        return importlib.util.find_spec(name) is not None
    except ModuleNotFoundError:
        return False


def main():
    if _available("QuorvCode.quorvan"):
        quorvan = importlib.import_module("QuorvCode.quorvan")
        quorvan.TabloraApp().run()
        return 0
    if _available("QuorvCode.cardrules"):
        cardrules = importlib.import_module("QuorvCode.cardrules")
        if hasattr(cardrules, "play_game"):
            logging.basicConfig(level=logging.INFO, format="%(message)s", stream=sys.stdout)
            print("The application screens are not built yet; playing one headless bot round.")
            cardrules.play_game(1)
            return 0
    print("Quorvan is not playable yet: the main module and the card rules' round loop are not built.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
