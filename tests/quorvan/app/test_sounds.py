"""The sound slots: loading the music and the effects once, and releasing them on stop."""
import logging
import os
import shutil

import pytest

EFFECTS = [("sound_deal_cards", "deal"), ("sound_call", "call"), ("sound_anti_call", "anti_call"), ("sound_won", "won"),
           ("sound_lost", "lost"), ("sound_level_up", "level_up"), ("sound_tractor", "tractor"),
           ("sound_flush", "flush"), ("sound_play_card", "play_card")]
SLOTS = ["bg_music"] + [slot for slot, _ in EFFECTS]


def warnings_of(caplog):
    return [r.getMessage() for r in caplog.records if r.name == "quorvan" and r.levelno == logging.WARNING]


@pytest.mark.parametrize("music_on", [False, True])
def test_the_music_then_the_nine_effects_fill_their_slots(quorvan, app, sound_loader, monkeypatch, music_on):
    monkeypatch.setattr(quorvan, "music_on", music_on)
    app.load_sounds_async()
    effect_files = [os.path.join(str(quorvan.sound_path), name + ".ogg") for _, name in EFFECTS]
    music = quorvan.must_find(quorvan.music_file)
    played = [("play", music)] if music_on else []
    assert sound_loader.events == [("load", music)] + played + [("load", path) for path in effect_files]
    assert [getattr(quorvan, slot).path for slot in SLOTS] == [music] + effect_files
    assert (quorvan.bg_music.loop, quorvan.bg_music.volume) == ((True, 0.8) if music_on else (False, 1.0))


def test_the_default_music_file_is_kept_relative_to_the_assets(quorvan):
    assert str(quorvan.params_default["music_file"]) == os.path.join("bgmusic", "bg_music.ogg")


def test_missing_and_undecodable_files_leave_their_slots_empty(quorvan, app, sound_loader, tmp_path, monkeypatch,
                                                               caplog):
    folder = tmp_path / "sound"
    folder.mkdir()
    for name in ("deal", "won", "flush"):
        shutil.copy(os.path.join(str(quorvan.sound_path), name + ".ogg"), folder)
    monkeypatch.setattr(quorvan, "sound_path", folder)
    monkeypatch.setattr(quorvan, "music_file", "/an/older/install/QuorvCode/bgmusic/old_theme.ogg")
    sound_loader.undecodable.add(str(folder / "won.ogg"))
    with caplog.at_level(logging.INFO, logger="quorvan"):
        app.load_sounds_async()
    filled = [slot for slot in SLOTS if getattr(quorvan, slot) is not None]
    assert filled == ["sound_deal_cards", "sound_flush"]
    assert len(warnings_of(caplog)) == len(SLOTS) - len(filled)  # one line per empty slot
    assert any("won.ogg" in line for line in warnings_of(caplog))
    assert all("\n" not in line for line in warnings_of(caplog))


def test_preload_sound_finds_a_relative_asset_path(quorvan, app, sound_loader):
    sound = app.preload_sound("sound/call.ogg")
    assert sound.path == quorvan.must_find("sound/call.ogg")
    assert app.preload_sound("sound/none_such.ogg") is None


def test_stop_sounds_stops_then_releases_each_loaded_slot_in_order(quorvan, app, sound_loader, monkeypatch):
    app.load_sounds_async()

    class NoUnload:
        def __init__(self):
            self.stopped = 0

        def stop(self):
            self.stopped += 1

    plain = NoUnload()
    monkeypatch.setattr(quorvan, "sound_call", plain)
    monkeypatch.setattr(quorvan, "sound_won", None)
    loaded = [getattr(quorvan, slot).path for slot in SLOTS if slot not in ("sound_call", "sound_won")]
    sound_loader.events.clear()
    app.stop_sounds()
    assert sound_loader.events == [(event, path) for path in loaded for event in ("stop", "unload")]
    assert plain.stopped == 1
    assert quorvan.sound_deal_cards is not None  # the slots keep the released sounds


def test_stop_sounds_before_loading_does_nothing(quorvan, app, sound_loader):
    assert all(getattr(quorvan, slot) is None for slot in SLOTS)
    app.stop_sounds()
    assert sound_loader.events == []
