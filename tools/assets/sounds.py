"""Sound effects and the background music, synthesised here and encoded to Ogg Vorbis with oggenc
(Debian vorbis-tools). Effects are short and quiet; the music is a calm loop under a minute."""
import shutil
import subprocess
import tempfile
import wave
from pathlib import Path

import numpy as np

from canvas import PACKAGE

RATE = 22050
EFFECT_PEAK = 0.3
MUSIC_PEAK = 0.28
rng = np.random.default_rng(7)


def seconds(duration):
    return np.arange(int(RATE * duration)) / RATE


def note_frequency(name):
    """Frequency of a note such as "A4" or "C#5"."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semitone = steps[name[0]] + (1 if name[1] == "#" else -1 if name[1] == "b" else 0)
    octave = int(name[-1])
    return 440.0 * 2 ** ((semitone + 12 * (octave - 4)) / 12)


def envelope(t, attack, decay):
    """Fast rise, exponential fall."""
    rise = np.clip(t / max(attack, 1e-4), 0, 1)
    return rise * np.exp(-t / decay)


def pluck(frequency, duration, decay=0.35, brightness=0.5):
    """A soft plucked or struck tone: harmonics that fade faster the higher they are."""
    t = seconds(duration)
    tone = np.zeros_like(t)
    for harmonic in range(1, 7):
        if frequency * harmonic > RATE / 2.2:
            break
        weight = brightness ** (harmonic - 1) / harmonic
        tone += weight * np.sin(2 * np.pi * frequency * harmonic * t) * np.exp(-t * harmonic / decay)
    return tone * envelope(t, 0.004, decay * 2)


def bell(frequency, duration, decay=0.6):
    """A chime: a few inharmonic partials."""
    t = seconds(duration)
    tone = np.zeros_like(t)
    for ratio, weight in [(1.0, 1.0), (2.0, 0.45), (2.76, 0.3), (5.4, 0.12)]:
        tone += weight * np.sin(2 * np.pi * frequency * ratio * t) * np.exp(-t * ratio / (decay * 1.6))
    return tone * envelope(t, 0.003, decay)


def pad(frequencies, duration, attack=1.2, release=1.5):
    """A soft held chord of slightly detuned triangle-ish voices."""
    t = seconds(duration)
    tone = np.zeros_like(t)
    for f in frequencies:
        for detune in (-0.6, 0.6):
            phase = 2 * np.pi * (f + detune) * t
            tone += np.sin(phase) + 0.12 * np.sin(3 * phase)
    shape = np.minimum(np.clip(t / attack, 0, 1), np.clip((duration - t) / release, 0, 1))
    return tone * shape / (2 * len(frequencies))


def noise_burst(duration, decay, low, high):
    """White noise kept between two frequencies, with a sharp attack: the sound of a card."""
    n = int(RATE * duration)
    spectrum = np.fft.rfft(rng.standard_normal(n))
    freqs = np.fft.rfftfreq(n, 1 / RATE)
    spectrum[(freqs < low) | (freqs > high)] = 0
    burst = np.fft.irfft(spectrum, n)
    burst /= np.max(np.abs(burst)) + 1e-9
    return burst * envelope(seconds(duration)[:n], 0.002, decay)


def place(track, sound, at):
    """Adds sound into track starting at `at` seconds, cut at the track's end."""
    start = int(at * RATE)
    end = min(len(track), start + len(sound))
    if end > start:
        track[start:end] += sound[:end - start]


def place_looped(track, sound, at):
    """Adds sound into a looping track, wrapping what runs past the end back to the start."""
    start = int(at * RATE) % len(track)
    for offset in range(0, len(sound), len(track)):
        piece = sound[offset:offset + len(track)]
        first = min(len(piece), len(track) - start)
        track[start:start + first] += piece[:first]
        track[:len(piece) - first] += piece[first:]


def normalised(track, peak, fade_out=True):
    """Scaled to the given peak; one-shot sounds end in a short fade, loops are left whole."""
    track = track.copy()
    if fade_out:
        fade = int(0.01 * RATE)
        track[-fade:] *= np.linspace(1, 0, fade)
    return track * (peak / (np.max(np.abs(track)) + 1e-9))


def card_snap():
    snap = noise_burst(0.12, 0.025, 1500, 7000) * 0.8
    thump = pluck(140, 0.12, decay=0.03, brightness=0.2)
    place(snap, thump * 0.6, 0.0)
    return snap


def deal_loop():
    """Cards flicked out one after another; loops without a seam."""
    track = np.zeros(int(RATE * 0.96))
    for k, at in enumerate([0.0, 0.12, 0.25, 0.36, 0.48, 0.61, 0.72, 0.84]):
        flick = noise_burst(0.07, 0.012 + 0.003 * (k % 3), 2500, 9000) * (0.7 + 0.3 * (k % 2))
        place_looped(track, flick, at)
    return track


def sequence(notes, step, voice, length, **kwargs):
    track = np.zeros(int(RATE * length))
    for index, name in enumerate(notes):
        if name:
            place(track, voice(note_frequency(name), length - index * step, **kwargs), index * step)
    return track


def chord(names, voice, length, spread=0.0, **kwargs):
    track = np.zeros(int(RATE * length))
    for index, name in enumerate(names):
        place(track, voice(note_frequency(name), length, **kwargs) / len(names), index * spread)
    return track


def call():
    return sequence(["E5", "A5"], 0.12, bell, 0.7, decay=0.35)


def anti_call():
    lead = sequence(["A4", "C5", "E5"], 0.09, pluck, 0.75, decay=0.25, brightness=0.7)
    return lead + 0.6 * chord(["E5", "F5"], bell, 0.75, decay=0.3) * (seconds(0.75) > 0.27)


def won():
    fanfare = sequence(["C5", "E5", "G5", "C6"], 0.13, pluck, 1.4, decay=0.4, brightness=0.6)
    late = np.zeros_like(fanfare)
    place(late, chord(["C5", "E5", "G5"], bell, 0.9, decay=0.5), 0.52)
    return fanfare + 0.7 * late


def lost():
    return sequence(["E4", "D4", "C4", "A3"], 0.22, pluck, 1.5, decay=0.45, brightness=0.35)


def level_up():
    rise = sequence(["G4", "C5", "E5", "G5", "C6", "E6"], 0.07, bell, 1.4, decay=0.45)
    shimmer = np.zeros_like(rise)
    for k in range(8):
        place(shimmer, bell(note_frequency("G6") * (1 + 0.01 * k), 0.5, decay=0.15) * 0.2, 0.45 + k * 0.06)
    return rise + shimmer


def tractor():
    chug = np.zeros(int(RATE * 0.7))
    for k, at in enumerate([0.0, 0.11, 0.22, 0.33]):
        place(chug, noise_burst(0.09, 0.03, 300, 2500) * (0.5 + 0.15 * k), at)
    t = seconds(0.7)
    slide = np.sin(2 * np.pi * np.cumsum(180 + 220 * t) / RATE) * envelope(t, 0.3, 0.25) * 0.5
    return chug + slide


def flush():
    """A riffle: quick card flicks running down with falling plucks."""
    riffle = np.zeros(int(RATE * 0.8))
    names = ["C6", "A5", "G5", "E5", "D5", "C5", "A4", "G4"]
    for k, name in enumerate(names):
        place(riffle, noise_burst(0.05, 0.01, 3000, 9000) * 0.5, k * 0.045)
        place(riffle, pluck(note_frequency(name), 0.5, decay=0.15, brightness=0.5) * 0.6, k * 0.045)
    return riffle


EFFECTS = {
    "deal": deal_loop, "call": call, "anti_call": anti_call, "won": won, "lost": lost,
    "level_up": level_up, "tractor": tractor, "flush": flush, "play_card": card_snap,
}

LOOPS = {"deal"}  # played on repeat while the cards are dealt

BEAT = 0.75  # 80 beats a minute
PROGRESSION = [
    ["C3", "E4", "G4", "C5"], ["A2", "E4", "A4", "C5"], ["F2", "F4", "A4", "C5"], ["G2", "D4", "G4", "B4"],
    ["E2", "E4", "G4", "B4"], ["A2", "E4", "A4", "C5"], ["D3", "F4", "A4", "D5"], ["G2", "D4", "G4", "B4"],
]
SCALE = ["C5", "D5", "E5", "G5", "A5", "C6"]


def background_music():
    """Sixteen bars of soft chords, a slow bass and a few plucked notes; 48 seconds, looping."""
    bar = 4 * BEAT
    length = len(PROGRESSION) * 2 * bar
    track = np.zeros(int(RATE * length))
    melody_rng = np.random.default_rng(11)
    for index, notes in enumerate(PROGRESSION):
        start = index * 2 * bar
        root, *upper = notes
        place_looped(track, pad([note_frequency(n) for n in upper], 2 * bar + 1.0) * 0.5, start)
        for beat in (0, 2, 4, 6):
            place_looped(track, pluck(note_frequency(root), 1.6, decay=0.5, brightness=0.25) * 0.45,
                         start + beat * BEAT)
        chord_tones = [n[0] for n in upper]
        for eighth in range(16):
            if melody_rng.random() < (0.5 if eighth % 2 == 0 else 0.18):
                candidates = [n for n in SCALE if n[0] in chord_tones] or SCALE
                name = candidates[melody_rng.integers(len(candidates))]
                place_looped(track, pluck(note_frequency(name), 1.2, decay=0.4, brightness=0.4) * 0.22,
                             start + eighth * BEAT / 2)
    # A soft echo, wrapped round so the loop stays seamless.
    echo = np.roll(track, int(RATE * BEAT * 1.5)) * 0.25
    return normalised(track + echo, MUSIC_PEAK, fade_out=False)


def encode(samples, relative_path, quality):
    oggenc = shutil.which("oggenc")
    if oggenc is None:
        raise SystemExit("oggenc is missing: install the Debian package vorbis-tools")
    target = PACKAGE / relative_path
    target.parent.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as folder:
        wav = Path(folder) / "sound.wav"
        with wave.open(str(wav), "wb") as out:
            out.setnchannels(1)
            out.setsampwidth(2)
            out.setframerate(RATE)
            out.writeframes((np.clip(samples, -1, 1) * 32767).astype("<i2").tobytes())
        # A fixed serial number keeps the output the same from run to run.
        subprocess.run([oggenc, "--quiet", "-q", str(quality), "--serial", "1", "-o", str(target), str(wav)],
                       check=True)
    return target


def generate():
    written = [encode(normalised(make(), EFFECT_PEAK, fade_out=name not in LOOPS), f"sound/{name}.ogg", 2)
               for name, make in EFFECTS.items()]
    written.append(encode(background_music(), "bgmusic/bg_music.ogg", 0))
    return written
