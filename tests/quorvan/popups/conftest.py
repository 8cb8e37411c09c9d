from quorvan.popup_desk import desk, sign_in  # noqa: F401
from quorvan.popups.online_table import online  # noqa: F401,E402
