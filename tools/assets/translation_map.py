"""locales/language.json: every text a re-labelled table widget can show, English to Chinese and back,
built from the two translation files so that both always agree."""
import json

from canvas import PACKAGE

# The texts of buttons, captions and the game menu, which a language switch re-labels in place.
WIDGET_TEXT_SUFFIXES = ("_button_text", "_label_text", "_menu_text")


def read(name):
    with open(PACKAGE / "locales" / name, encoding="utf-8") as handle:
        return json.load(handle)


def translation_map(english, chinese):
    mapping = {}
    for key in (key for key in english if key.endswith(WIDGET_TEXT_SUFFIXES)):
        for source, target in [(english[key], chinese[key]), (chinese[key], english[key])]:
            if mapping.get(source, target) != target:
                raise SystemExit(f"{source!r} would translate both to {mapping[source]!r} and to {target!r}")
            mapping[source] = target
    return mapping


def generate():
    mapping = translation_map(read("language_eng.json"), read("language_chn.json"))
    path = PACKAGE / "locales" / "language.json"
    path.write_text(json.dumps(mapping, ensure_ascii=False, indent=2) + "\n", encoding="utf-8")
    return [path]
