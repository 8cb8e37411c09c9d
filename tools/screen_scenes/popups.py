"""The module's small popups."""
from screen_scenes import Scene


def warning(quorvan):
    quorvan.open_warning_popup("Save Game" if quorvan.language != "CHN" else "保存游戏",
                               "This round is almost done, no need to save game." if quorvan.language != "CHN"
                               else "这一局快结束了，不需要保存。")


def warning_disabled(quorvan):
    chinese = quorvan.language == "CHN"
    quorvan.open_warning_popup("登录提醒" if chinese else "Login Reminder",
                               "创建免费账号，登录后，\n您的游戏经验将保存在服务器，\n可在不同设备间同步。" if chinese else
                               "By creating a free account and logging in, \nyour game experience will be saved on "
                               "the server, \nand can be synchronized across different devices.", True)


SCENES = [Scene("warning_popup", warning), Scene("warning_popup_disabled", warning_disabled)]
