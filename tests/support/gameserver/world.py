"""The game server's data, kept in memory: accounts, mailed codes, sessions, tables."""
import itertools
import random
import threading
from dataclasses import dataclass, field


def _new_progress():
    return {
        "current_level": 1, "current_exp": 0, "next_level_exp": 100, "current_title_level": 0,
        "total_winning_rounds": 0, "total_losing_rounds": 0, "best_winning_score": 0, "worst_losing_score": 0,
    }


@dataclass
class Account:
    user_id: int
    email: str
    password: str
    nickname: str = "Player"
    language: str = "en"
    app_name: str = ""
    verified: bool = True
    avatar: str = ""
    last_login_date: str = ""
    consecutive_login_days: int = 0
    status: str = "Offline"
    score: int = 0  # leaderboard score
    progress: dict = field(default_factory=_new_progress)
    game_state: dict = field(default_factory=lambda: {"game_state_id": "", "game_state_load_count": 0,
                                                       "game_state_total_score": 0})
    avatar_upload: dict = None  # {"filename", "content_type", "data"}
    last_round: dict = field(default_factory=dict)  # the table_score, bottom_score, last_trick_length last reported
    last_bonus_date: str = ""

    def profile(self):
        return {"nickname": self.nickname, "language": self.language, "avatar": self.avatar,
                "app_name": self.app_name, "last_login_date": self.last_login_date,
                "consecutive_login_days": self.consecutive_login_days}

    def user_record(self):
        return {"user_id": self.user_id, "email": self.email, **self.profile(), **self.progress, **self.last_round,
                "has_usable_password_flag": bool(self.password)}


@dataclass
class Table:
    table_id: str
    host_id: int
    seats: dict = field(default_factory=dict)  # user id -> seat number
    invited: dict = field(default_factory=dict)  # user id (text) -> nickname
    playing: bool = False
    chat: list = field(default_factory=list)
    muted: dict = field(default_factory=dict)
    declined: list = field(default_factory=list)

    def free_seat(self):
        return next((seat for seat in range(4) if seat not in self.seats.values()), None)


@dataclass
class FriendRequest:
    request_id: int
    from_id: int
    to_id: int


@dataclass
class JoinRequest:
    request_id: str
    table_id: str
    user_id: int
    nickname: str
    decision: str = ""
    waiting: bool = False  # approved during a round: told "table.join_request_ready" at its end


def game_params_record():
    """The server's game parameters, every section and key the game's record has, with the
    values a server gives: the trick history, the save limit and the bonus of a verified
    account, the gain cap and the level unit."""
    units = {key: f"unit-{n}" for n, key in
             enumerate(("int_id_test", "rwd_id_test", "int_id_real", "rwd_id_real"), start=1)}
    videos = {key: f"https://videos.example/{key}" for key in ("demo_1", "demo_2", "demo_3", "demo_4", "more")}
    return {
        "game": {"max_rooms": 200, "reconnect_grace_seconds": 90, "max_load_count_premium": 3,
                 "num_tricks_to_show_premium": 20, "base_level_exp": 200, "exp_bonus_premium": 200,
                 "exp_additional_max": 1000},
        "network": {"web_base": "", "ws_base": ""},  # the stand-in's own addresses, set at its start
        "ui": {"banner_text_en": "Welcome to Quorvan v1.0!", "banner_text_zh": "欢迎使用岚樽 v1.0！",
               "num_leaderboard_entries": 20},
        "ad": {"android": dict(units), "ios": dict(units), "ad_bonus_exp": 300, "register_reminder_rounds": 4,
               "max_skipped_rewarded_ad": 3},
        "video": {"chn": dict(videos), "eng": dict(videos)},
    }


class World:
    def __init__(self):
        # Every request handler runs holding this lock, so handlers see a consistent world.
        self.lock = threading.RLock()
        self.accounts = {}
        self.mail_codes = {}  # e-mail -> the last code mailed
        self.password_reset_mails = []  # (e-mail, language) of each reset mail sent
        self.sessions = {}  # session id -> (user id, device id)
        self.feedback = []
        self.cancellations = []
        self.tables = {}
        self.join_requests = {}
        self.friendships = set()  # frozenset of two user ids
        self.friend_requests = {}  # request id -> FriendRequest, open ones only
        self.google_codes = {}  # authorization code -> e-mail
        self.apple_tickets = {}  # login ticket or identity token -> e-mail
        self.apple_sends_refresh = True
        # Who signs in at the provider pages (google_authorization, apple_start), or the error
        # value those pages send back instead (the user cancelled).
        self.provider_identity = "provider.user@example.com"
        self.provider_refusal = None
        self.google_challenges = {}  # authorization code -> (PKCE challenge, redirect address)
        self.game_params = game_params_record()
        self.server_version = "1.1"  # the site's published version text
        self._ids = itertools.count(1)

    def next_id(self):
        return next(self._ids)

    def add_account(self, email, password, **fields):
        account = Account(self.next_id(), email, password, **fields)
        self.accounts[account.user_id] = account
        return account

    def befriend(self, first, second):
        self.friendships.add(frozenset((first.user_id, second.user_id)))

    def request_friendship(self, sender, receiver):
        request = FriendRequest(self.next_id(), sender.user_id, receiver.user_id)
        self.friend_requests[request.request_id] = request
        return request

    def friends_of(self, account):
        return [self.accounts[other] for pair in self.friendships if account.user_id in pair
                for other in pair if other != account.user_id and other in self.accounts]

    def account_by_email(self, email):
        return next((a for a in self.accounts.values() if a.email == email), None)

    def mail_code(self, email):
        code = f"{random.randrange(10 ** 6):06d}"
        self.mail_codes[email] = code
        return code
