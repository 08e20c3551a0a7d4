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


def write(path, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = min(1.0, 0.95 / peak)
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
    s["okey_dokey"] = voice(0.6, 180, 3)
    s["reload"] = concat(noise_burst(rng, 0.06, 0.6), noise_burst(rng, 0.08, 0.3), gap=0.15)
    s["music_menu"] = music(rng, 8.0, 110.0, [0, 3, 5, 7, 10, 12], 96)
    s["music_mission"] = music(rng, 8.0, 98.0, [0, 2, 3, 7, 8, 12], 128)
    s["first_blood"] = voice(0.9, 140, 3)
    for k in (1, 2, 3):
        s[f"kill_{k}"] = voice(0.5 + 0.1 * k, 150 + 15 * k, 2)
    for k in (1, 2):
        s[f"area_secure_{k}"] = voice(1.0, 130 + 10 * k, 4)
    for k in (1, 2, 3):
        s[f"well_done_{k}"] = voice(0.7, 160 + 12 * k, 3)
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
    s["shell"] = concat(tone(0.04, 3200, 0.3), tone(0.03, 2900, 0.2), gap=0.06)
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
    return s


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--out", default=os.path.join(here, "..", "assets", "audio"))
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    made = sounds()
    for name, samples in sorted(made.items()):
        write(os.path.join(args.out, name + ".wav"), samples)
    print(f"wrote {len(made)} sounds to {os.path.normpath(args.out)}")


if __name__ == "__main__":
    main()
