from quorvan.popup_desk import desk  # noqa: F401
