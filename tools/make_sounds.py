#!/usr/bin/env python3
"""Generates the game's placeholder sounds into assets/audio/ (mono, 16-bit, 22050 Hz WAV).

Every sound is synthesised from a fixed seed, so running the tool again gives byte-identical
files. Usage: tools/make_sounds.py [--out assets/audio]
"""
import argparse
import math
import os
import random
import struct
import wave

RATE = 22050


def env(i, n, attack=0.005, release=None):
    """Linear attack, exponential-ish decay envelope over n samples."""
    t = i / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    if release is None:
        return a * (1.0 - i / n) ** 2
    tail = n - int(release * RATE)
    return a * (1.0 if i < tail else max(0.0, (n - i) / (n - tail)))


def noise_burst(rng, seconds, lowpass=0.5, gain=0.9, decay=2.0):
    n = int(seconds * RATE)
    out, y = [], 0.0
    for i in range(n):
        y += lowpass * (rng.uniform(-1, 1) - y)
        out.append(y * gain * (1.0 - i / n) ** decay)
    return out


def tone(seconds, freq, gain=0.5, freq_end=None, shape="sine", attack=0.005, release=None):
    n = int(seconds * RATE)
    out, phase = [], 0.0
    for i in range(n):
        f = freq if freq_end is None else freq + (freq_end - freq) * i / n
        phase += 2 * math.pi * f / RATE
        if shape == "square":
            s = 1.0 if math.sin(phase) >= 0 else -1.0
        elif shape == "saw":
            s = 2.0 * ((phase / (2 * math.pi)) % 1.0) - 1.0
        else:
            s = math.sin(phase)
        out.append(s * gain * env(i, n, attack, release))
    return out


def mix(*parts):
    n = max(len(p) for p in parts)
    return [sum(p[i] for p in parts if i < len(p)) for i in range(n)]


def concat(*parts, gap=0.0):
    out = []
    for p in parts:
        out.extend(p)
        out.extend([0.0] * int(gap * RATE))
    return out


def voice(seconds, base, syllables, gain=0.45):
    """A buzzy formant-ish call standing in for a spoken announcement."""
    out = []
    per = seconds / syllables
    for k in range(syllables):
        f = base * (1.0 + 0.12 * math.sin(k * 1.7))
        out.extend(mix(tone(per, f, gain, f * 0.92, "saw", 0.02, 0.05),
                       tone(per, f * 2.5, gain * 0.3, f * 2.3, "sine", 0.02, 0.05)))
    return out


def music(rng, seconds, root, scale, bpm):
    """A short loop: bass on the beat and a random walk melody over a minor scale."""
    n = int(seconds * RATE)
    out = [0.0] * n
    beat = 60.0 / bpm
    step = 0
    t = 0.0
    note = 0
    while t < seconds:
        start = int(t * RATE)
        f_bass = root * (2 ** (scale[(step // 4) % len(scale)] / 12.0)) / 2
        for i, s in enumerate(tone(beat * 0.9, f_bass, 0.25, shape="square", release=0.05)):
            if start + i < n:
                out[start + i] += s
        note = max(0, min(len(scale) - 1, note + rng.choice([-1, 0, 1, 2, -2])))
        f = root * 2 * (2 ** (scale[note] / 12.0))
        for i, s in enumerate(tone(beat * 0.45, f, 0.18, release=0.05)):
            if start + i < n:
                out[start + i] += s
        t += beat / 2
        step += 1
    # Fade the seam so the loop does not click.
    fade = int(0.01 * RATE)
    for i in range(fade):
        out[i] *= i / fade
        out[n - 1 - i] *= i / fade
    return out


# ---- announcements: a radio voice made of vowel formants, clipped to a radio's band

VOWELS = {  # first three formants, Hz
    "iy": (270, 2290, 3010), "ih": (390, 1990, 2550), "eh": (530, 1840, 2480), "ae": (660, 1720, 2410),
    "ah": (730, 1090, 2440), "ao": (570, 840, 2410), "uh": (440, 1020, 2240), "uw": (300, 870, 2240),
    "er": (490, 1350, 1690), "ow": (500, 900, 2300), "nn": (280, 1700, 2600), "ll": (360, 1100, 2600),
}


def resonate(x, freq, bw):
    """Two-pole resonator (a formant) over x."""
    r = math.exp(-math.pi * bw / RATE)
    b1, b2, a0 = 2 * r * math.cos(2 * math.pi * freq / RATE), -r * r, 1 - r
    y1 = y2 = 0.0
    out = []
    for v in x:
        y = a0 * v + b1 * y1 + b2 * y2
        out.append(y)
        y2, y1 = y1, y
    return out


def phones(rng, spec, f0, f0_end):
    """Speech-like sound from a list of phones: ("v", seconds, vowel) voiced, ("f", seconds, Hz)
    hiss, ("t", seconds) a stop: silence and a click. The pitch glides from f0 to f0_end."""
    total = sum(p[1] for p in spec)
    out, t, phase = [], 0.0, 0.0
    for p in spec:
        n = int(p[1] * RATE)
        ramp = max(1, int(0.012 * RATE))
        if p[0] == "v":
            src = []
            for i in range(n):
                f = f0 + (f0_end - f0) * (t + i / RATE) / total
                phase += f * (1 + 0.01 * rng.uniform(-1, 1)) / RATE
                src.append(2.0 * (phase % 1.0) - 1.0)
            f1, f2, f3 = VOWELS[p[2]]
            seg = mix(resonate(src, f1, 90), [0.6 * v for v in resonate(src, f2, 110)],
                      [0.3 * v for v in resonate(src, f3, 150)])
            seg = [v * 6.0 for v in seg]
        elif p[0] == "f":
            seg = [0.5 * v for v in resonate([rng.uniform(-1, 1) for _ in range(n)], p[2], 1800)]
        else:
            seg = [0.0] * n
            click = int(0.012 * RATE)
            seg[-click:] = [0.6 * rng.uniform(-1, 1) * (k / click) for k in range(click)]
            ramp = 1
        for i in range(min(ramp, n)):
            seg[i] *= i / ramp
            seg[n - 1 - i] *= i / ramp
        out.extend(seg)
        t += p[1]
    return out


def radio(rng, samples, chirp=None):
    """Band-limits to 300-3400 Hz, drives it a little, and keys the channel: a squelch hiss before
    and after, and for the calls that matter a two-tone chirp first."""
    hp = []
    y = prev = 0.0
    for v in samples:  # one-pole high pass at ~300 Hz
        y = 0.918 * (y + v - prev)
        prev = v
        hp.append(y)
    band, z1, z2 = [], 0.0, 0.0
    for v in hp:  # and low pass at ~3 kHz, two poles so the buzz of the source goes
        z1 += 0.58 * (v - z1)
        z2 += 0.58 * (z1 - z2)
        band.append(z2)
    peak = max(1e-9, max(abs(v) for v in band))
    lp = [math.tanh(1.4 * v / peak) for v in band]  # a little drive, not a square wave
    key = [0.25 * v for v in noise_burst(rng, 0.05, 0.7, 1.0, 1.0)]
    head = []
    if chirp:
        head = concat(tone(0.07, chirp[0], 0.4, attack=0.003), tone(0.09, chirp[1], 0.4, attack=0.003), gap=0.015)
    return concat(head, key, lp, key, gap=0.02)


def announce(rng, spec, f0, f0_end, chirp=None):
    return radio(rng, phones(rng, spec, f0, f0_end), chirp)


def shell(rng, bright):
    """A brass case landing: a few inharmonic ringing partials, struck again by two smaller
    bounces. Quiet on purpose (see write's level): a burst of fire drops a shower of them."""
    n = int(0.32 * RATE)
    out = [0.0] * n
    partials = [bright * k for k in (1.0, 1.57, 2.31, 2.96)]
    for at, amp in ((0.0, 1.0), (0.055 + 0.02 * rng.random(), 0.45), (0.1 + 0.03 * rng.random(), 0.2)):
        start = int(at * RATE)
        for k, f in enumerate(partials):
            if f > RATE / 2 - 500:
                continue
            tau = 0.05 / (1 + 0.6 * k)
            ph = rng.random() * 2 * math.pi
            for i in range(start, n):
                dt = (i - start) / RATE
                out[i] += amp * (0.8 ** k) * math.exp(-dt / tau) * math.sin(ph + 2 * math.pi * f * dt)
        click = int(0.002 * RATE)
        for i in range(start, min(n, start + click)):
            out[i] += amp * 0.5 * rng.uniform(-1, 1)
    return out


def ambience(rng, seconds, layers):
    """A loop of noise beds and hums that joins its own start: the last half second is
    cross-faded into the first, so a looping source never clicks at the seam."""
    n = int(seconds * RATE)
    over = int(0.5 * RATE)
    total = n + over
    out = [0.0] * total
    for kind, a, b, gain in layers:
        if kind == "noise":  # low-passed noise, amplitude swelling at `b` Hz (gusts, waves)
            y = 0.0
            for i in range(total):
                y += a * (rng.uniform(-1, 1) - y)
                swell = 0.6 + 0.4 * math.sin(2 * math.pi * b * i / RATE + 1.3) if b else 1.0
                out[i] += gain * y * swell
        elif kind == "hum":  # a tone at `a` Hz with its second harmonic, wavering by `b`
            for i in range(total):
                t = i / RATE
                out[i] += gain * (math.sin(2 * math.pi * a * t) + 0.4 * math.sin(4 * math.pi * a * t)) * (
                    1 + b * math.sin(2 * math.pi * 0.3 * t))
        elif kind == "chirp":  # insects: bursts of a high tone `a` Hz, `b` per second
            period = int(RATE / b)
            for i in range(total):
                on = (i % period) < period * 0.35
                out[i] += gain * math.sin(2 * math.pi * a * i / RATE) * (1.0 if on else 0.0) * (
                    0.5 + 0.5 * math.sin(2 * math.pi * 31 * i / RATE))
    for i in range(over):
        k = i / over
        out[i] = out[i] * k + out[n + i] * (1 - k)
    peak = max(1e-9, max(abs(v) for v in out[:n]))
    return [0.5 * v / peak for v in out[:n]]


def write(path, samples, level=0.95):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = min(1.0, level / peak)
    data = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s * scale)) * 32767)) for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)


def sounds():
    rng = random.Random(20261222)
    s = {}
    # Interface and managers.
    s["ui_click"] = tone(0.05, 1800, 0.6, 1200)
    s["reload"] = concat(noise_burst(rng, 0.06, 0.6), noise_burst(rng, 0.08, 0.3), gap=0.15)
    s["music_menu"] = music(rng, 8.0, 110.0, [0, 3, 5, 7, 10, 12], 96)
    s["music_mission"] = music(rng, 8.0, 98.0, [0, 2, 3, 7, 8, 12], 128)
    # Weapons.
    s["shot"] = mix(noise_burst(rng, 0.35, 0.7, 1.0, 3.0), tone(0.12, 120, 0.6, 50))
    s["shot_pistol"] = mix(noise_burst(rng, 0.25, 0.8, 0.9, 3.5), tone(0.08, 180, 0.5, 70))
    s["shot_silenced"] = noise_burst(rng, 0.12, 0.2, 0.6, 3.0)
    s["enemy_shot"] = mix(noise_burst(rng, 0.3, 0.5, 0.8, 3.0), tone(0.1, 100, 0.5, 45))
    s["dry_click"] = tone(0.03, 2500, 0.5, 1800, "square")
    s["weapon_change"] = concat(noise_burst(rng, 0.05, 0.5), tone(0.05, 900, 0.3, 700), gap=0.08)
    s["sights_up"] = noise_burst(rng, 0.08, 0.15, 0.4)
    s["sights_down"] = noise_burst(rng, 0.07, 0.12, 0.35)
    s["melee_swing"] = noise_burst(rng, 0.25, 0.05, 0.5, 1.0)
    s["explosion"] = mix(noise_burst(rng, 1.4, 0.08, 1.0, 1.5), tone(0.6, 60, 0.8, 25))
    for surface, lp in (("default", 0.4), ("metal", 0.9), ("wood", 0.3), ("water", 0.1),
                        ("glass", 0.95), ("flesh", 0.08), ("stone", 0.6)):
        s[f"impact_{surface}"] = noise_burst(rng, 0.12, lp, 0.8, 2.5)
    # Player.
    s["jump"] = noise_burst(rng, 0.12, 0.1, 0.5)
    for surface, lp in (("dirt", 0.15), ("wood", 0.3), ("metal", 0.8), ("stone", 0.5), ("water", 0.05)):
        for k in (1, 2):
            s[f"step_{surface}_{k}"] = noise_burst(rng, 0.09 + 0.01 * k, lp, 0.6, 3.0)
        s[f"land_{surface}"] = noise_burst(rng, 0.18, lp, 0.9, 2.0)
    s["step_climb"] = noise_burst(rng, 0.1, 0.6, 0.5, 3.0)
    s["step_prone"] = noise_burst(rng, 0.2, 0.05, 0.4, 1.0)
    s["pain_little"] = voice(0.25, 220, 1)
    s["pain_big"] = voice(0.45, 190, 1)
    s["pain_drown"] = voice(0.5, 160, 2, 0.3)
    s["die"] = voice(0.9, 170, 2)
    s["die_drown"] = voice(1.0, 140, 2, 0.3)
    s["gasp"] = noise_burst(rng, 0.5, 0.2, 0.5, 0.7)
    s["catch_breath"] = concat(noise_burst(rng, 0.3, 0.15, 0.4, 0.8), noise_burst(rng, 0.3, 0.15, 0.4, 0.8), gap=0.1)
    s["bullet_time_enter"] = tone(0.6, 600, 0.4, 150)
    s["bullet_time_exit"] = tone(0.6, 150, 0.4, 600)
    s["underwater"] = noise_burst(rng, 2.0, 0.02, 0.5, 0.0)
    s["squish"] = mix(noise_burst(rng, 0.3, 0.05, 0.8, 1.5), tone(0.2, 90, 0.4, 40))
    # Enemies and pickups.
    s["enemy_die"] = voice(0.8, 120, 2)
    s["pickup"] = concat(tone(0.06, 880, 0.4), tone(0.08, 1320, 0.4))
    s["pickup_full"] = tone(0.15, 300, 0.4, 220, "square")
    # The player's rack. A generator of its own, so the sounds above stay byte-identical.
    gun = random.Random(20261223)
    s["shot_smg"] = mix(noise_burst(gun, 0.2, 0.75, 0.85, 4.0), tone(0.06, 200, 0.45, 90))
    s["shot_shotgun"] = mix(noise_burst(gun, 0.6, 0.45, 1.0, 2.2), tone(0.2, 80, 0.8, 35))
    s["shot_sniper"] = mix(noise_burst(gun, 0.8, 0.6, 1.0, 2.0), tone(0.25, 90, 0.7, 30),
                           tone(0.5, 55, 0.3, 40))
    s["reload_pistol"] = concat(noise_burst(gun, 0.05, 0.7), tone(0.03, 1400, 0.3, 900), gap=0.12)
    s["reload_shell"] = concat(tone(0.03, 1100, 0.35, 700), noise_burst(gun, 0.05, 0.4, 0.5), gap=0.03)
    s["pump"] = concat(noise_burst(gun, 0.08, 0.5, 0.8), noise_burst(gun, 0.1, 0.35, 0.9), gap=0.12)
    s["bolt"] = concat(tone(0.04, 1600, 0.35, 1000, "square"), noise_burst(gun, 0.09, 0.4, 0.7), gap=0.15)
    s["weapon_ready"] = concat(noise_burst(gun, 0.04, 0.6, 0.6), tone(0.04, 1250, 0.3, 950), gap=0.05)
    s["knife_hit"] = mix(noise_burst(gun, 0.15, 0.3, 0.8, 2.5), tone(0.05, 700, 0.3, 300))
    # World props. Their own generator again, so everything above stays as it was.
    prop = random.Random(20261224)
    s["mine_beep"] = concat(tone(0.07, 2200, 0.45, shape="square"), tone(0.07, 2200, 0.45, shape="square"), gap=0.05)
    s["mine_explosion"] = mix(noise_burst(prop, 1.6, 0.12, 1.0, 1.3), tone(0.7, 50, 0.9, 22))
    s["break_wood"] = concat(noise_burst(prop, 0.12, 0.35, 0.9, 2.0), noise_burst(prop, 0.25, 0.25, 0.7, 2.5), gap=0.04)
    s["break_glass"] = mix(noise_burst(prop, 0.5, 0.95, 0.7, 2.5), tone(0.3, 3400, 0.15, 2600))
    s["apple_drop"] = mix(noise_burst(prop, 0.1, 0.2, 0.6, 2.0), tone(0.08, 180, 0.4, 90))
    s["pickup_weapon"] = concat(noise_burst(prop, 0.06, 0.6, 0.7), tone(0.05, 900, 0.35, 700), tone(0.07, 1200, 0.3), gap=0.06)
    s["pickup_health"] = concat(tone(0.07, 660, 0.35), tone(0.07, 880, 0.35), tone(0.1, 1100, 0.35))
    # The announcer, the brass and the places: a generator of their own again.
    say = random.Random(20261225)
    v, f, t = "v", "f", "t"
    s["first_blood"] = announce(say, [(f, 0.07, 4200), (v, 0.2, "er"), (f, 0.09, 5500), (t, 0.05), (t, 0.05),
                                      (v, 0.06, "ll"), (v, 0.22, "ah"), (t, 0.06)], 165, 115, chirp=(880, 1320))
    s["kill_1"] = announce(say, [(t, 0.04), (v, 0.13, "ae"), (v, 0.07, "nn"), (t, 0.04), (v, 0.12, "ow"),
                                 (t, 0.05), (v, 0.2, "ah"), (v, 0.08, "nn")], 150, 120)  # tango down
    s["kill_2"] = announce(say, [(v, 0.11, "eh"), (v, 0.06, "nn"), (v, 0.08, "ah"), (v, 0.06, "nn"),
                                 (v, 0.1, "iy"), (t, 0.05), (v, 0.2, "ah"), (v, 0.08, "nn")], 145, 112)  # enemy down
    s["kill_3"] = announce(say, [(t, 0.04), (v, 0.12, "ah"), (t, 0.04), (v, 0.1, "eh"), (t, 0.05), (t, 0.04),
                                 (v, 0.2, "ah"), (v, 0.08, "nn")], 158, 118)  # target down
    s["area_secure_1"] = announce(say, [(v, 0.15, "eh"), (v, 0.08, "er"), (v, 0.1, "iy"), (v, 0.14, "ah"),
                                        (f, 0.11, 5200), (v, 0.08, "ih"), (t, 0.05), (v, 0.18, "uw"),
                                        (v, 0.16, "er")], 150, 105, chirp=(660, 990))  # area secure
    s["area_secure_2"] = announce(say, [(f, 0.1, 5200), (v, 0.12, "eh"), (t, 0.05), (v, 0.08, "er"), (t, 0.05),
                                        (v, 0.06, "ll"), (v, 0.2, "iy"), (v, 0.14, "er")], 148, 104,
                                  chirp=(660, 990))  # sector clear
    s["well_done_1"] = announce(say, [(v, 0.08, "uw"), (v, 0.14, "eh"), (v, 0.07, "ll"), (t, 0.04),
                                      (v, 0.22, "ah"), (v, 0.08, "nn")], 170, 125)  # well done
    s["well_done_2"] = announce(say, [(v, 0.07, "nn"), (v, 0.16, "ae"), (f, 0.1, 5200), (f, 0.08, 3000),
                                      (v, 0.16, "ao"), (t, 0.05)], 175, 128)  # nice shot
    s["well_done_3"] = announce(say, [(t, 0.04), (v, 0.14, "uh"), (t, 0.05), (v, 0.07, "uw"), (v, 0.2, "er"),
                                      (t, 0.05)], 165, 122)  # good work
    for k, bright in ((1, 2900), (2, 3400), (3, 2500)):
        s[f"shell_{k}"] = shell(say, bright)
    # Mission music stand-ins and the loops of each place, for builds without the recordings.
    s["music_mission_urban"] = music(say, 6.0, 104.0, [0, 3, 5, 6, 7, 10], 120)
    s["music_mission_industrial"] = music(say, 6.0, 87.0, [0, 1, 3, 5, 7, 8], 110)
    s["ambience_wind"] = ambience(say, 3.0, [("noise", 0.02, 0.35, 1.0)])
    s["ambience_city"] = ambience(say, 3.0, [("noise", 0.05, 0.2, 0.8), ("hum", 60, 0.2, 0.05)])
    s["ambience_hum"] = ambience(say, 3.0, [("hum", 50, 0.1, 0.4), ("noise", 0.08, 0, 0.2)])
    s["ambience_harbour"] = ambience(say, 3.0, [("noise", 0.12, 0.67, 0.9), ("noise", 0.01, 0.33, 0.6)])
    s["ambience_crickets"] = ambience(say, 3.0, [("chirp", 4400, 5, 0.15), ("noise", 0.015, 0.33, 0.5)])
    s["ambience_drone"] = ambience(say, 3.0, [("hum", 41, 0.3, 0.5), ("hum", 62, 0.2, 0.2)])
    s["ambience_sand"] = ambience(say, 3.0, [("noise", 0.2, 0.67, 0.5), ("noise", 0.02, 0.33, 0.8)])
    s["ambience_night"] = ambience(say, 3.0, [("chirp", 3900, 3, 0.08), ("noise", 0.02, 0.33, 0.7),
                                               ("hum", 55, 0.2, 0.05)])
    # The acknowledgement at a mission's start, in the announcer's voice (after the rest, so
    # that they keep their noise).
    s["okey_dokey"] = announce(say, [(v, 0.12, "ow"), (t, 0.05), (v, 0.12, "eh"), (v, 0.07, "iy"), (t, 0.04),
                                     (v, 0.1, "ow"), (t, 0.04), (v, 0.12, "ow"), (v, 0.08, "iy")], 172, 150)
    return s


# Shell cases are quieter than everything else: they land by the dozen in a burst of fire.
LEVELS = {f"shell_{k}": 0.3 for k in (1, 2, 3)}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--out", default=os.path.join(here, "..", "assets", "audio"))
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    made = sounds()
    for name, samples in sorted(made.items()):
        write(os.path.join(args.out, name + ".wav"), samples, LEVELS.get(name, 0.95))
    print(f"wrote {len(made)} sounds to {os.path.normpath(args.out)}")


if __name__ == "__main__":
    main()
