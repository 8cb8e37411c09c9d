"""The effects and the music: Ogg Vorbis that Kivy loads, effects short, the music a loop under a minute."""
import pytest

from assets.helpers import PACKAGE

EFFECTS = ["deal", "call", "anti_call", "won", "lost", "level_up", "tractor", "flush", "play_card"]


def vorbis_header(path):
    """(channels, sample rate) from the identification header in the first Ogg page."""
    data = path.read_bytes()
    assert data[:4] == b"OggS", "not an Ogg stream"
    segments = data[26]
    packet = data[27 + segments:]
    assert packet[:7] == b"\x01vorbis", "not Vorbis"
    return packet[11], int.from_bytes(packet[12:16], "little")


@pytest.fixture(scope="module")
def sound_loader(kivy_window):
    from kivy.core.audio import SoundLoader
    return SoundLoader


@pytest.mark.parametrize("name", EFFECTS)
def test_effect_is_short_vorbis(sound_loader, name):
    path = PACKAGE / "sound" / f"{name}.ogg"
    channels, rate = vorbis_header(path)
    assert channels in (1, 2) and rate >= 22050
    sound = sound_loader.load(str(path))
    assert sound is not None
    assert 0.05 < sound.length <= 2.0
    sound.unload()


def test_music_is_a_calm_loop_under_a_minute(sound_loader):
    path = PACKAGE / "bgmusic" / "bg_music.ogg"
    vorbis_header(path)
    sound = sound_loader.load(str(path))
    assert sound is not None
    assert 30 <= sound.length < 60
    sound.unload()
