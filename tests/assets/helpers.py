import importlib
import json
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
PACKAGE = ROOT / "QuorvCode"


def load_tool(name):
    """A module of the asset generators in tools/assets, which import each other by plain name."""
    folder = str(ROOT / "tools" / "assets")
    if folder not in sys.path:
        sys.path.insert(0, folder)
    return importlib.import_module(name)


def read_json(name):
    with open(PACKAGE / name, encoding="utf-8") as handle:
        return json.load(handle)

ASSET_FOLDERS = ["fonts", "images", "cards", "avatars", "bgmusic", "sound", "locales", "data"]
RANKS = ["2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"]
SUIT_DIGITS = {"♠": "1", "♥": "2", "♣": "3", "♦": "4"}
CARD_FACES = [f"cards/{rank}{digit}.png" for digit in SUIT_DIGITS.values() for rank in RANKS]
DEFAULT_AVATARS = ["avatar_47.zip", "avatar_22.zip", "avatar_48.zip", "avatar_26.zip"]
TITLE_COUNT = 13

# Every asset the application asks for by name.
NAMED_ASSETS = [
    "data/VERSION",
    "fonts/NotoSansSC-Regular.ttf", "fonts/NotoSansSC-Bold.ttf",
    "locales/language_eng.json", "locales/language_chn.json", "locales/language.json",
    "images/icon_l.png", "images/icon_l.zip", "images/empty.png", "images/cardback.png",
    "images/eye_open.png", "images/eye_closed.png", "images/logo_google.png", "images/logo_apple.png",
    "images/level_star.png", "images/level_up.zip", "images/title_up.zip",
    *[f"images/title_belt_{n}.png" for n in range(1, TITLE_COUNT + 1)],
    *CARD_FACES, "cards/BJ.png", "cards/RJ.png",
    "cards/spade.png", "cards/heart.png", "cards/club.png", "cards/diamond.png", "cards/BJ2.png", "cards/RJ2.png",
    "cards/empty.png",
    *[f"avatars/{name}" for name in DEFAULT_AVATARS],
    *[f"sound/{name}.ogg" for name in
      ["deal", "call", "anti_call", "won", "lost", "level_up", "tractor", "flush", "play_card"]],
    "bgmusic/bg_music.ogg",
]
# Folders the application lists or opens a file chooser in.
NAMED_FOLDERS = ["avatars", "bgmusic"]


def files_with_suffix(suffix):
    return sorted(p for folder in ASSET_FOLDERS for p in (PACKAGE / folder).rglob(f"*{suffix}"))
