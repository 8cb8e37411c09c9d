from quorvan.popup_desk import desk, sign_in  # noqa: F401
