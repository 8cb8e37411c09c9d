"""Launcher: `python -m QuorvCode` starts the game."""
import sys
import traceback


def main():
    try:
        from QuorvCode import quorvan
        quorvan.main()
    except Exception as error:
        if isinstance(error, ImportError) and isinstance(error.__cause__, SystemExit):
            return error.__cause__.code  # the start ended on purpose: another copy runs
        # Kivy routes stderr into its own logger, which writes nothing to the console.
        traceback.print_exc(file=sys.__stderr__)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
