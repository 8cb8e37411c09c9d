"""Helpers of the sign-in tests: a scripted system browser for the loopback flows, plain
HTTP without redirects, and running a flow on a worker thread as the sign-in dialog does."""
import http.client
import socket
import threading
import time
from urllib.parse import parse_qsl, urlsplit

# Query keys whose values are secrets: none of them may reach the log.
SECRET_KEYS = {"state", "desktop_state", "mobile_state", "code", "code_challenge", "code_verifier",
               "apple_login_ticket", "access_token", "refresh_token", "id_token", "identity_token"}


def secret_values(address):
    return {value for key, value in parse_qsl(urlsplit(address).query) if key in SECRET_KEYS and value}


def get(address, method="GET"):
    """One request, redirects not followed: (status, headers, body)."""
    parts = urlsplit(address)
    connection = http.client.HTTPConnection(parts.hostname, parts.port, timeout=10)
    try:
        connection.request(method, parts.path + ("?" + parts.query if parts.query else ""))
        reply = connection.getresponse()
        return reply.status, {k.lower(): v for k, v in reply.getheaders()}, reply.read()
    finally:
        connection.close()


def page(title, message):
    """The loopback server's reply page."""
    return ("<!doctype html>\n"
            f'<html><head><meta charset="utf-8"><title>{title}</title></head>\n'
            '<body style="font-family: system-ui; padding: 24px;">\n'
            f"  <h3>{message}</h3>\n"
            "</body></html>").encode("utf-8")


def table_screen(quorvan):
    """Makes a table screen active; its message label keeps the history of its texts."""
    import types

    from kivy.uix.label import Label
    label = Label(text="(before)")
    label.history = []
    label.bind(text=lambda widget, text: widget.history.append(text))
    quorvan.GameScreen.game_app = types.SimpleNamespace(root=types.SimpleNamespace(message_label=label))
    return label


def port_open(port):
    with socket.socket() as probe:
        probe.settimeout(2)
        return probe.connect_ex(("127.0.0.1", port)) == 0


class Browser:
    """open_urls for the desktop flows. Each opened address is answered on a thread of its
    own by `script(browser, address)`; the default follows the provider's page to its
    redirect, asks the loopback server for its icon first, then loads the callback."""

    def __init__(self, secrets):
        self.secrets = secrets
        self.opened = []
        self.visits = []  # (address, status, headers, body)
        self.script = Browser.via_provider
        self.threads = []
        self.errors = []

    def __call__(self, web_url):
        self.opened.append(web_url)
        self.secrets.update(secret_values(web_url))
        thread = threading.Thread(target=self._run, args=(web_url,), name="test-browser", daemon=True)
        self.threads.append(thread)
        thread.start()

    def _run(self, address):
        try:
            self.script(self, address)
        except Exception as error:  # shown by the test that expected a visit
            self.errors.append(error)

    def visit(self, address):
        self.secrets.update(secret_values(address))
        status, headers, body = get(address)
        self.visits.append((address, status, headers, body))
        if "location" in headers:
            self.secrets.update(secret_values(headers["location"]))
        return status, headers, body

    @staticmethod
    def loopback_of(address):
        """The loopback redirect address the flow put into the provider's address."""
        query = dict(parse_qsl(urlsplit(address).query))
        return query.get("redirect_uri") or query["local_redirect_uri"]

    @staticmethod
    def state_of(address):
        query = dict(parse_qsl(urlsplit(address).query))
        return query.get("state") or query["desktop_state"]

    def via_provider(self, address):
        status, headers, _ = self.visit(address)
        assert status == 302, f"the provider refused: {self.visits[-1][3]!r}"
        callback = urlsplit(headers["location"])
        self.visit(f"{callback.scheme}://{callback.netloc}/favicon.ico")
        self.visit(headers["location"])

    def nothing(self, address):
        """The user closes the browser."""

    def wait(self):
        for thread in self.threads:
            thread.join(30)
        assert not self.errors, self.errors


def send_callback(query):
    """A browser script that loads the loopback callback with `query` ("{state}" is the
    flow's state) instead of visiting the provider."""
    def script(browser, address):
        browser.visit(Browser.loopback_of(address) + "?" + query.format(state=Browser.state_of(address)))
    return script


def on_worker(function, *args):
    """Runs function(*args) on a new thread; returns (thread, outcome) with outcome
    "result" or "error" once the thread has ended."""
    outcome = {}

    def run():
        try:
            outcome["result"] = function(*args)
        except BaseException as error:
            outcome["error"] = error
    thread = threading.Thread(target=run, name="sign-in-worker", daemon=True)
    thread.start()
    return thread, outcome


def finish(thread, clock, seconds=30.0):
    """Runs the UI clock until the worker has ended and what it posted has run."""
    end = time.monotonic() + seconds
    while thread.is_alive() and time.monotonic() < end:
        clock.step(0.02)
        thread.join(0.02)
    assert not thread.is_alive(), "the sign-in worker did not end"
    clock.step(0, frames=3)
