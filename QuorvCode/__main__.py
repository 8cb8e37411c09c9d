"""Launcher: `python -m QuorvCode` starts the game."""
import atexit
import os
import sys
import threading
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


def leave(status):
    """Ends the process as the interpreter's exit would, short of tearing the interpreter down.

    The picture loaders' daemon threads may be inside the game's native code when the game
    ends; an interpreter that finalizes unwinds them there, which can crash the process. So
    the exit's own steps run here, in its order (the threads that are waited for, then the exit
    functions, logging's flush among them), and the process ends without the teardown.
    """
    if status is None:
        status = 0
    elif not isinstance(status, int):  # as sys.exit takes a message
        print(status, file=sys.__stderr__)
        status = 1
    threading._shutdown()
    atexit._run_exitfuncs()
    for stream in (sys.stdout, sys.stderr, sys.__stdout__, sys.__stderr__):
        try:
            stream.flush()
        except (AttributeError, OSError, ValueError):
            pass
    os._exit(status)


if __name__ == "__main__":
    leave(main())
