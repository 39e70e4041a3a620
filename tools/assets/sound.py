"""The game's effects and music, synthesised here and encoded to MP3 with lame.

Every sound is computed from fixed note lists and a seeded noise generator, so the same code gives
the same samples; the music loops without a seam because note tails that run past the end are
folded back onto the start.
"""
import os
import subprocess
import tempfile
import wave

import numpy as np

RATE = 32000


def _t(dur):
    return np.arange(int(round(dur * RATE))) / RATE


def env(n, attack=0.005, release=0.05, decay=None):
    """Attack-release envelope over n samples; with decay, an exponential fall (per second)."""
    e = np.ones(n)
    a = min(n, max(1, int(attack * RATE)))
    r = min(n - a, max(1, int(release * RATE)))
    e[:a] = np.linspace(0, 1, a)
    if decay:
        e[a:] = np.exp(-decay * np.arange(n - a) / RATE)
    if r > 0:
        e[n - r:] *= np.linspace(1, 0, r)
    return e


def osc(freq, dur, shape="square", duty=0.5, vibrato=0.0):
    t = _t(dur)
    f = np.broadcast_to(np.asarray(freq, dtype=float), t.shape) if np.ndim(freq) else np.full(t.shape, float(freq))
    if vibrato:
        f = f * (1 + vibrato * np.sin(2 * np.pi * 5.5 * t))
    phase = np.cumsum(f) / RATE
    frac = phase % 1.0
    if shape == "square":
        return np.where(frac < duty, 1.0, -1.0)
    if shape == "tri":
        return 4 * np.abs(frac - 0.5) - 1
    if shape == "saw":
        return 2 * frac - 1
    return np.sin(2 * np.pi * phase)


def noise(dur, seed, smooth=0.0):
    """White noise; smooth in (0, 1) runs it through a one-pole low-pass."""
    x = np.random.RandomState(seed).uniform(-1, 1, int(round(dur * RATE)))
    if smooth:
        y = np.empty_like(x)
        acc = 0.0
        for i, v in enumerate(x):
            acc += (1 - smooth) * (v - acc)
            y[i] = acc
        x = y / (np.max(np.abs(y)) or 1)
    return x


def note_freq(name):
    """'C4', 'F#5', 'Bb3' -> Hz."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    n = steps[name[0]]
    i = 1
    while name[i] in "#b":
        n += 1 if name[i] == "#" else -1
        i += 1
    octave = int(name[i:])
    return 440.0 * 2 ** ((n + 12 * (octave - 4)) / 12.0)


def mix(total, parts):
    """Places (start seconds, samples) into a buffer of `total` seconds."""
    out = np.zeros(int(round(total * RATE)))
    for start, x in parts:
        s = int(round(start * RATE))
        e = min(len(out), s + len(x))
        out[s:e] += x[:e - s]
    return out


def blip(name_or_hz, dur, shape="square", duty=0.5, decay=8.0, vol=0.5):
    hz = note_freq(name_or_hz) if isinstance(name_or_hz, str) else name_or_hz
    x = osc(hz, dur, shape, duty)
    return vol * x * env(len(x), 0.003, min(0.04, dur / 3), decay)


# ---- effects -------------------------------------------------------------------------------

def fx_coin():
    return mix(0.42, [(0, blip("B5", 0.07, duty=0.25, decay=2)), (0.06, blip("E6", 0.36, duty=0.25, decay=9))])


def fx_tap():
    t = _t(0.07)
    x = np.sin(2 * np.pi * np.cumsum(900 * np.exp(-t * 30)) / RATE)
    return 0.6 * x * env(len(x), 0.002, 0.02, 40)


def fx_itembuy():
    notes = ["C6", "E6", "G6", "C7"]
    parts = [(i * 0.06, blip(n, 0.3 if i == 3 else 0.1, "tri", decay=6, vol=0.55)) for i, n in enumerate(notes)]
    parts += [(0.24, 0.25 * blip("G7", 0.25, "square", 0.125, decay=14))]
    return mix(0.6, parts)


def fx_openfloor():
    parts = [(i * 0.09, blip(n, 0.16, duty=0.25, decay=4, vol=0.35)) for i, n in enumerate(["G4", "C5", "E5"])]
    for n in ["C5", "E5", "G5", "C6"]:
        parts.append((0.3, blip(n, 0.8, duty=0.5 if n == "C5" else 0.25, decay=2.5, vol=0.2)))
    return mix(1.15, parts)


def fx_investok():
    seq = ["C5", "E5", "G5", "C6", "E6", "G6"]
    parts = [(i * 0.07, blip(n, 0.12, duty=0.25, decay=3, vol=0.35)) for i, n in enumerate(seq)]
    for n in ["C5", "G5", "C6", "E6"]:
        parts.append((0.45, blip(n, 0.9, "square", 0.25, decay=2, vol=0.16)))
    for i in range(6):
        parts.append((0.5 + 0.1 * i, blip(2000 + 300 * (i % 3), 0.08, "sine", decay=20, vol=0.12)))
    return mix(1.45, parts)


def fx_investng():
    parts = []
    for i, n in enumerate(["G4", "F#4", "F4"]):
        parts.append((i * 0.32, 0.4 * osc(note_freq(n), 0.3, "saw") * env(int(0.3 * RATE), 0.01, 0.05)))
    x = osc(note_freq("E4"), 0.8, "saw", vibrato=0.02)
    parts.append((0.96, 0.4 * x * env(len(x), 0.01, 0.3, 1.5)))
    return mix(1.8, parts) * 0.8


def fx_modosu():
    t = _t(0.22)
    x = osc(300 + 2800 * t, 0.22, "square", 0.3)
    return 0.3 * x * env(len(x), 0.004, 0.05)


def fx_okosu():
    t = _t(0.32)
    hz = 330 * (1 + 0.9 * t / 0.32) * (1 + 0.06 * np.sin(2 * np.pi * 18 * t))
    x = osc(hz, 0.32, "tri")
    return 0.55 * x * env(len(x), 0.004, 0.08, 3)


def fx_sleep():
    """A slow snore that starts and ends in silence, so it also loops."""
    dur = 1.8
    t = _t(dur)
    breath = np.sin(np.pi * t / dur) ** 2
    rumble = noise(dur, 7, smooth=0.93) * (0.6 + 0.4 * np.sin(2 * np.pi * 28 * t))
    whistle = 0.15 * osc(520 + 60 * np.sin(np.pi * t / dur), dur, "sine") * np.clip((t - 1.1) / 0.4, 0, 1) * (t < 1.7)
    return 0.7 * breath * rumble + whistle * breath


def fx_tobacco():
    click = 0.5 * noise(0.03, 3) * env(int(0.03 * RATE), 0.001, 0.01, 60)
    flame = 0.25 * noise(0.25, 4, smooth=0.6) * env(int(0.25 * RATE), 0.01, 0.1, 6)
    puff_len = 0.6
    t = _t(puff_len)
    puff = 0.45 * noise(puff_len, 5, smooth=0.9) * np.sin(np.pi * t / puff_len) ** 2
    return mix(1.05, [(0, click), (0.05, click * 0.8), (0.08, flame), (0.42, puff)])


# ---- music ---------------------------------------------------------------------------------

def _fold(parts, total):
    """Mixes parts into a loop of `total` seconds, wrapping what runs past the end to the start."""
    n = int(round(total * RATE))
    out = np.zeros(n)
    for start, x in parts:
        s = int(round(start * RATE)) % n
        i = 0
        while i < len(x):
            k = min(len(x) - i, n - s)
            out[s:s + k] += x[i:i + k]
            i += k
            s = 0
    return out


def song(bpm, chords, melody, lead_duty=0.25, bass_shape="tri", hats=2, swing=0.0, clock=False, seed=1):
    """chords: one chord (list of note names) per bar of 4 beats; melody: (beat, length, note) triples."""
    beat = 60.0 / bpm
    total = len(chords) * 4 * beat
    parts = []
    for bar, chord in enumerate(chords):
        t0 = bar * 4 * beat
        root = chord[0]
        low = root[:-1] + str(int(root[-1]) - 2)
        for b in range(4):
            note = low if b % 2 == 0 else root[:-1] + str(int(root[-1]) - 1)
            parts.append((t0 + b * beat, blip(note, beat * 0.9, bass_shape, decay=2, vol=0.42)))
        for b in (1, 3):
            for n in chord:
                parts.append((t0 + b * beat, blip(n, beat * 0.45, "square", 0.5, decay=6, vol=0.045)))
        for b in range(4):
            k = osc(110 * np.exp(-_t(0.12) * 25) + 45, 0.12, "sine")
            if b % 2 == 0:
                parts.append((t0 + b * beat, 0.5 * k * env(len(k), 0.001, 0.03, 18)))
            else:
                sn = noise(0.1, seed * 100 + bar * 4 + b, smooth=0.3)
                parts.append((t0 + b * beat, 0.22 * sn * env(len(sn), 0.001, 0.03, 25)))
            for h in range(hats):
                off = (h / hats + (swing if h % 2 else 0)) * beat
                hn = noise(0.04, seed * 1000 + bar * 16 + b * 4 + h)
                parts.append((t0 + b * beat + off, 0.07 * hn * env(len(hn), 0.001, 0.01, 80)))
            if clock:
                parts.append((t0 + b * beat, blip(1800 if b == 0 else 1400, 0.03, "sine", decay=60, vol=0.12)))
    for start, length, n in melody:
        x = blip(n, length * beat * 0.95, "square", lead_duty, decay=1.5, vol=0.17)
        parts.append((start * beat, x))
        parts.append((start * beat + beat * 0.75, 0.3 * x))  # a soft echo
    return _fold(parts, total)


def _phrase(notes, start=0.0, step=0.5):
    """Consecutive notes of `step` beats; '-' lengthens the previous one, '.' is a rest."""
    out, beat = [], start
    for tok in notes.split():
        if tok == "-":
            s, l, n = out[-1]
            out[-1] = (s, l + step, n)
        elif tok != ".":
            out.append((beat, step, tok))
        beat += step
    return out


def music_game():
    chords = [["C4", "E4", "G4"], ["A3", "C4", "E4"], ["F3", "A3", "C4"], ["G3", "B3", "D4"]] * 2
    mel = _phrase("E5 G5 C6 G5 E5 - D5 C5  E5 A5 C6 A5 E5 - . .  F5 A5 C6 A5 F5 - E5 F5  G5 - B5 - D6 - . .")
    mel += _phrase("E5 G5 C6 G5 E5 - D5 C5  A5 - G5 E5 C5 - . .  F5 E5 F5 A5 C6 - A5 F5  G5 F5 E5 D5 C5 - - .", 16)
    return song(120, chords, mel, swing=0.08)


def music_share():
    chords = [["F4", "A4", "C5"], ["D4", "F4", "A4"], ["Bb3", "D4", "F4"], ["C4", "E4", "G4"]] * 2
    mel = _phrase("C6 A5 F5 A5 C6 - D6 C6  A5 F5 D5 F5 A5 - . A5  Bb5 - D6 - F6 - D6 Bb5  C6 - E6 - G6 - - .", 0, 0.5)
    mel += _phrase("C6 A5 F5 A5 C6 - D6 C6  D6 C6 A5 F5 D5 - . .  Bb5 C6 D6 F6 D6 C6 Bb5 G5  C6 E6 G6 E6 F6 - - .", 16, 0.5)
    return song(150, chords, mel, lead_duty=0.125, hats=4, seed=2)


def music_invest():
    chords = [["A3", "C4", "E4"], ["F3", "A3", "C4"], ["E3", "G#3", "B3"], ["A3", "C4", "E4"]]
    mel = _phrase("A4 . C5 . E5 - D5 C5  F5 - E5 - C5 - A4 .  G#4 - B4 - E5 - D5 B4  A4 - - - . . . .", 0, 0.5)
    return song(96, chords, mel, lead_duty=0.5, bass_shape="saw", hats=1, clock=True, seed=3)


EFFECTS = {"Coin": fx_coin, "Tap": fx_tap, "ItemBuy": fx_itembuy, "OpenFloor": fx_openfloor,
           "InvestOk": fx_investok, "InvestNg": fx_investng, "modosu": fx_modosu, "okosu": fx_okosu,
           "sleep": fx_sleep, "tobacco": fx_tobacco}
MUSIC = {"GameBGM": music_game, "ShareBGM": music_share, "InvestBGM": music_invest}


def encode(samples, bitrate):
    """16-bit mono WAV into lame; lame adds no time or host data, so the bytes repeat."""
    peak = np.max(np.abs(samples)) or 1.0
    pcm = (np.clip(samples / peak * 0.89, -1, 1) * 32767).astype("<i2").tobytes()
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        with wave.open(wav, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(pcm)
        mp3 = os.path.join(tmp, "out.mp3")
        subprocess.run(["lame", "--quiet", "--noreplaygain", "-m", "m", "--cbr", "-b", str(bitrate),
                        wav, mp3], check=True)
        with open(mp3, "rb") as fh:
            return fh.read()


def build_sounds(out_dir, write_bytes):
    """Writes every effect and song as <name>.mp3 into out_dir; returns {name: seconds}."""
    lengths = {}
    for name, fn in sorted(EFFECTS.items()):
        x = fn()
        write_bytes(os.path.join(out_dir, name + ".mp3"), encode(x, 64))
        lengths[name] = len(x) / RATE
    for name, fn in sorted(MUSIC.items()):
        x = fn()
        write_bytes(os.path.join(out_dir, name + ".mp3"), encode(x, 64))
        lengths[name] = len(x) / RATE
    return lengths
