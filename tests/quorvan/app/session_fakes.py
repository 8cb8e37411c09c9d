"""Fakes of the token store and the server client as the session check uses them."""
import types


class FakeTokenStore:
    def __init__(self, refresh_token="refresh", expired=False, refresh_works=True, guest_file=None):
        self.refresh_token = refresh_token
        self.expired, self.refresh_works = expired, refresh_works
        self.guest_file = guest_file
        self.calls = []

    def is_expired(self):
        return self.expired

    def refresh_access_token(self):
        self.calls.append("refresh_access_token")
        return self.refresh_works

    def load_encrypted_local_json(self, path, default=None):
        self.calls.append("load_encrypted_local_json")
        return default if self.guest_file is None else dict(self.guest_file)


class Activation:
    def __init__(self, body):
        self.body = body

    def json(self):
        return self.body


class FakeClient:
    """The server client: activation, profile loads (one answer per load) and the updates."""

    def __init__(self, profiles, activation=None):
        self.profiles = list(profiles)
        self.activation = {"ok": True, "session_id": "session-1"} if activation is None else activation
        self.calls = []
        self.session_id = None
        self.language = "en"
        self.progress_answer = {}

    def activate_session(self, device_id=None):
        self.calls.append(("activate_session", {"device_id": device_id}))
        if isinstance(self.activation, Exception):
            raise self.activation
        return Activation(self.activation)

    def get_data_profile(self):
        self.calls.append(("get_data_profile", {}))
        answer = self.profiles.pop(0) if self.profiles else None
        if isinstance(answer, Exception):
            raise answer
        return answer

    def update_profile_settings(self, **fields):
        self.calls.append(("update_profile_settings", fields))

    def update_game_progress(self, records_data=None, bonus_exp=False):
        """The server's profile once it took the upload, as the client answers; None refuses it."""
        self.calls.append(("update_game_progress", {"records_data": records_data, "bonus_exp": bonus_exp}))
        return self.progress_answer

    def sent(self, name):
        return [fields for call, fields in self.calls if call == name]


class FakePresence:
    def __init__(self, events):
        self._session_id = None
        self.events = events

    def start(self):
        self.events.append(("ws_mgr.start", self._session_id))

    def stop(self):
        self.events.append(("ws_mgr.stop", None))


def fake_table():
    """A shown table screen with the two buttons whose look follows the sign-in state."""
    root = types.SimpleNamespace(login_button=types.SimpleNamespace(text="Log out"),
                                 dashboard_button=types.SimpleNamespace(disabled=False))
    return types.SimpleNamespace(root=root)
