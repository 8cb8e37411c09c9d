"""Launcher: `python -m QuorvCode` starts the game."""
import sys


def main():
    from QuorvCode import quorvan
    quorvan.main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
