"""Answers a stand-in server keeps back, as a slow server would: held(path) holds that path's
answers until the returned event is set. A call made on the UI thread waits for its answer, so it
holds up the frame until the hold's backstop lets it go after BACKSTOP seconds; a frame that does
not wait never meets the backstop, however loaded the machine. `let_go_by_backstop` lists the
holds it let go, which tells the one from the other; all let go at the test's end."""
import functools
import threading

BACKSTOP = 20.0
# The game's own request time-outs while answers are held: past the backstop, so a call that waits
# on the UI thread ends by the backstop, not by giving up first.
OUTLASTING = 2 * BACKSTOP


class HeldAnswers:
    """`server` is anything with hold(method, path): the game server (paths under its API) or its
    HTTP stand-in (the site's own paths). `game`, the loaded game module, has its site calls'
    time-outs set past the backstop too."""

    def __init__(self, server, monkeypatch, game=None):
        from QuorvCode.services import netclient
        self.server = server
        self.gates = []
        self.let_go_by_backstop = []  # (method, path) of each hold the backstop let go
        monkeypatch.setattr(netclient, "_REQUEST_TIMEOUT", OUTLASTING)
        if game is not None:
            monkeypatch.setattr(game, "_PASSWORD_RESET_TIMEOUT", OUTLASTING)
            monkeypatch.setattr(game, "is_connected", functools.partial(game.is_connected, timeout=OUTLASTING))

    def __call__(self, path, method="GET"):
        gate = self.server.hold(method, path)

        def backstop():
            if not gate.is_set():
                self.let_go_by_backstop.append((method, path))
                gate.set()
        timer = threading.Timer(BACKSTOP, backstop)
        timer.daemon = True
        timer.start()
        self.gates.append(gate)
        return gate

    def release(self):
        for gate in self.gates:
            gate.set()


def frames(clock, seconds, work=None):
    """Runs frames of 0.05 s of clock time for `seconds`, work() in the first."""
    for index in range(int(round(seconds / 0.05))):
        if index == 0 and work is not None:
            work()
        clock.step(0.05)
