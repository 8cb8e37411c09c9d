"""The names each table screen hangs on its table widget, with the class of each widget."""

SEAT_WIDGETS = {f"player{seat}_{role}": cls for seat in range(4) for role, cls in (
    ("box", "BoxLayout"), ("img", "RobustImage"), ("info_box", "GridLayout"), ("nickname_label", "Label"),
    ("title_label", "Label"), ("host_label", "Label"), ("trick_box", "FloatLayout"))}

COMMON = {
    "level_star": "Image", "title_belt": "Image", "level_up_img": "Image", "title_up_img": "Image",
    "exp_progress_bar": "LabeledProgressBar",
    **{name: "RoundedLabel" for name in ("level_value_label", "title_value_label", "win_value_label",
                                         "lose_value_label", "best_value_label", "worst_value_label")},
    **{name: list for name in ("player_img", "player_name_label", "player_title_label", "player_host_label",
                               "player_trick_box", "calling_buttons", "translatable_widgets")},
    "called_box": "BoxLayout", "trump_box": "BoxLayout", "score_box": "BoxLayout",
    "called_label": "RoundedLabel", "trump_label": "RoundedLabel", "score_label": "RoundedLabel",
    "called_img": "RoundedButtonImg", "trump_img": "RoundedButtonImg", "score_label_2": "RoundedButtonImg",
    "message_bar": "GridLayout", "message_label": "Label",
    **SEAT_WIDGETS,
    "top_bar": "GridLayout", "bottom_card_box": "FloatLayout", "deck_img": "Image", "bottom_bar": "GridLayout",
    "hand_layout": "FloatLayout", "calling_layout": "GridLayout",
    "assign_button": "RoundedButtonImg", "play_button": "RoundedButtonImg",
}

SINGLE_ONLY = {
    "auto_play_button": "RoundedButtonImg", "game_menu": "KivyMenu",
    **{name: "BoxLayout" for name in ("help_box", "new_box", "dashboard_box", "login_box")},
    **{name: "RoundedButtonImg" for name in (
        "help_button", "friend_button", "new_button", "settings_button", "dashboard_button", "language_button",
        "login_button", "load_button", "save_button", "history_button")},
}

MULTI_ONLY = {
    "start_box": "BoxLayout", "chat_box": "BoxLayout",
    **{name: "RoundedButtonImg" for name in ("start_button", "leave_button", "chat_button", "mute_button")},
}

VOCABULARY = {"single": {**COMMON, **SINGLE_ONLY}, "multi": {**COMMON, **MULTI_ONLY}}

TRANSLATABLE = {
    "single": ["called_label", "trump_label", "score_label", "help_button", "friend_button", "new_button",
               "load_button", "save_button", "settings_button", "history_button", "language_button", "login_button",
               "dashboard_button", "assign_button", "play_button", "auto_play_button", "game_menu"],
    "multi": ["called_label", "trump_label", "score_label", "start_button", "chat_button", "mute_button",
              "leave_button", "assign_button", "play_button"],
}

SEAT_LISTS = {"player_img": "img", "player_name_label": "nickname_label", "player_title_label": "title_label",
              "player_host_label": "host_label", "player_trick_box": "trick_box"}

# The attributes the table widget has before any screen builds on it.
def names_on(root, base_names):
    """The names a screen set on its table widget: its own attributes and the filled slots."""
    slots = {name for name in ("hand_layout", "play_button", "message_label", "score_label", "called_label",
                               "trump_label", "bottom_label") if getattr(root, name, None) is not None}
    return (set(vars(root)) - base_names) | slots
