#!/usr/bin/env python3
"""Writes the player's weapon rack content: one template per weapon slot (models built from
primitives, their clips, sounds and tuning), the shot-effect templates (marks, bursts, shells,
tracer) and the camera clips the weapons play.

The tuning table lives here, next to the models, so a gun's numbers and its look change together.
Usage: tools/make_weapons.py   (writes under assets/)
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(HERE, "..", "assets")

METAL = [0.25, 0.26, 0.28, 1]
METAL_LIGHT = [0.4, 0.41, 0.43, 1]
POLYMER = [0.17, 0.17, 0.16, 1]
WOOD = [0.36, 0.23, 0.13, 1]
TAN = [0.45, 0.39, 0.28, 1]
GLASS = [0.15, 0.25, 0.35, 1]

# Everything a shot can hit and mark: every layer but the player's own (11, 12, 20), triggers'
# layer 2 and the water-continuation layer 18 is handled by the weapon itself.
BULLET_MASK = 0xFFFFFFFF & ~((1 << 2) | (1 << 11) | (1 << 12) | (1 << 20))
if BULLET_MASK >= 1 << 31:
    BULLET_MASK -= 1 << 32

# The held weapons live on their own layer, drawn only by the player's weapon camera: the gun
# then never sinks into a wall the player stands against, and its field of view is its own.
WEAPON_LAYER = 8


def on_layer(obj, layer):
    obj["layer"] = layer
    for child in obj.get("children", []):
        on_layer(child, layer)
    return obj


def part(name, mesh, pos, color, rot=None, texture=None):
    comp = {"type": "MeshRenderer", "mesh": mesh, "color": color}
    if texture:
        comp["texture"] = texture
    o = {"name": name, "position": pos, "components": [comp]}
    if rot:
        o["rotation"] = rot
    return o


def box(name, size, pos, color, rot=None, grain=None):
    tex = {"noise": {"size": 32, "seed": grain, "a": [1, 1, 1, 1], "b": [0.82, 0.82, 0.82, 1]}} if grain else None
    return part(name, {"box": size}, pos, color, rot, tex)


def tube(name, radius, length, pos, color):
    # Cylinders stand along +Y; turned onto the barrel's axis (+Z).
    return part(name, {"cylinder": [radius, length]}, pos, color, [90, 0, 0])


def flash(pos, size):
    return {"name": "MuzzleFlash", "position": pos, "components": [
        {"type": "MeshRenderer", "mesh": {"sphere": [size * 0.32]}, "color": [1, 1, 1, 0],
         "texture": {"solid": [1.0, 0.78, 0.38, 1]}, "lit": False, "transparent": True, "shown": False}]}


def light(pos):
    return {"name": "MuzzleLight", "position": pos, "components": [
        {"type": "Light", "lightType": "point", "color": [1.0, 0.8, 0.5, 1], "intensity": 0, "range": 6}]}


def rifle_parts():
    return [
        box("Receiver", [0.05, 0.07, 0.30], [0, -0.055, 0.04], METAL, grain=11),
        box("Handguard", [0.052, 0.055, 0.22], [0, -0.05, 0.29], POLYMER, grain=12),
        tube("Barrel", 0.011, 0.2, [0, -0.045, 0.48], METAL_LIGHT),
        box("Mag", [0.034, 0.13, 0.065], [0, -0.14, 0.10], METAL, [12, 0, 0]),
        box("Grip", [0.034, 0.10, 0.045], [0, -0.12, -0.05], POLYMER, [-18, 0, 0]),
        box("Stock", [0.042, 0.075, 0.22], [0, -0.07, -0.22], POLYMER, grain=13),
        box("RearSightL", [0.005, 0.02, 0.012], [-0.011, -0.014, -0.06], METAL_LIGHT),
        box("RearSightR", [0.005, 0.02, 0.012], [0.011, -0.014, -0.06], METAL_LIGHT),
        box("FrontSight", [0.007, 0.035, 0.007], [0, -0.01, 0.38], METAL_LIGHT),
        box("Rail", [0.03, 0.008, 0.26], [0, -0.022, 0.06], METAL),
    ]


def pistol_parts():
    return [
        box("Slide", [0.032, 0.035, 0.19], [0, -0.03, 0.05], METAL_LIGHT, grain=21),
        box("Frame", [0.03, 0.025, 0.16], [0, -0.058, 0.055], POLYMER),
        box("Grip", [0.03, 0.11, 0.05], [0, -0.11, -0.02], POLYMER, [-14, 0, 0], grain=22),
        box("Mag", [0.024, 0.02, 0.04], [0, -0.17, -0.035], METAL, [-14, 0, 0]),
        box("RearSight", [0.026, 0.012, 0.01], [0, -0.008, -0.03], METAL),
        box("FrontSight", [0.006, 0.014, 0.008], [0, -0.008, 0.135], METAL),
        tube("Muzzle", 0.008, 0.02, [0, -0.03, 0.15], METAL),
    ]


def smg_parts():
    return [
        box("Receiver", [0.048, 0.065, 0.24], [0, -0.05, 0.05], METAL, grain=31),
        tube("Barrel", 0.012, 0.1, [0, -0.045, 0.22], METAL_LIGHT),
        box("Mag", [0.03, 0.16, 0.04], [0, -0.15, 0.10], METAL),
        box("Grip", [0.032, 0.095, 0.042], [0, -0.115, -0.03], POLYMER, [-15, 0, 0]),
        box("StockBar", [0.012, 0.012, 0.2], [0.018, -0.05, -0.16], METAL_LIGHT),
        box("StockBarL", [0.012, 0.012, 0.2], [-0.018, -0.05, -0.16], METAL_LIGHT),
        box("ButtPlate", [0.05, 0.07, 0.015], [0, -0.06, -0.26], POLYMER),
        box("RearSightL", [0.005, 0.018, 0.01], [-0.01, -0.013, -0.04], METAL),
        box("RearSightR", [0.005, 0.018, 0.01], [0.01, -0.013, -0.04], METAL),
        box("FrontSight", [0.006, 0.03, 0.006], [0, -0.01, 0.16], METAL),
    ]


def shotgun_parts():
    return [
        box("Receiver", [0.052, 0.07, 0.22], [0, -0.055, 0.0], METAL, grain=41),
        tube("Barrel", 0.014, 0.46, [0, -0.035, 0.34], METAL_LIGHT),
        tube("MagTube", 0.012, 0.38, [0, -0.065, 0.30], METAL),
        box("Pump", [0.05, 0.045, 0.14], [0, -0.068, 0.27], WOOD, grain=42),
        box("Stock", [0.045, 0.085, 0.26], [0, -0.08, -0.23], WOOD, [-4, 0, 0], grain=43),
        box("Grip", [0.034, 0.09, 0.045], [0, -0.11, -0.09], WOOD, [-20, 0, 0]),
        box("Bead", [0.008, 0.008, 0.008], [0, -0.016, 0.56], METAL_LIGHT),
        box("Rib", [0.012, 0.006, 0.4], [0, -0.02, 0.34], METAL),
    ]


def sniper_parts():
    return [
        box("Receiver", [0.05, 0.065, 0.30], [0, -0.075, 0.04], METAL, grain=51),
        tube("Barrel", 0.012, 0.5, [0, -0.065, 0.44], METAL_LIGHT),
        box("Stock", [0.05, 0.09, 0.66], [0, -0.1, 0.0], TAN, grain=52),
        box("Cheek", [0.045, 0.04, 0.18], [0, -0.05, -0.22], TAN),
        box("Grip", [0.034, 0.09, 0.045], [0, -0.14, -0.06], TAN, [-20, 0, 0]),
        tube("Scope", 0.019, 0.28, [0, -0.008, 0.04], POLYMER),
        tube("ScopeBell", 0.026, 0.06, [0, -0.008, 0.2], POLYMER),
        tube("Eyepiece", 0.023, 0.05, [0, -0.008, -0.11], POLYMER),
        part("Lens", {"cylinder": [0.02, 0.002]}, [0, -0.008, 0.232], GLASS, [90, 0, 0]),
        box("Mount", [0.02, 0.03, 0.1], [0, -0.035, 0.04], METAL),
        box("Bolt", [0.012, 0.012, 0.05], [0.04, -0.06, -0.04], METAL_LIGHT, [0, 0, 0]),
        box("Mag", [0.03, 0.04, 0.07], [0, -0.13, 0.08], METAL),
    ]


def knife_parts():
    return [
        box("Blade", [0.006, 0.03, 0.17], [0, -0.01, 0.12], [0.55, 0.56, 0.58, 1]),
        box("Edge", [0.004, 0.012, 0.16], [0, -0.03, 0.115], [0.75, 0.76, 0.78, 1]),
        box("Guard", [0.016, 0.055, 0.012], [0, -0.015, 0.03], METAL),
        box("Handle", [0.026, 0.03, 0.11], [0, -0.015, -0.03], POLYMER, grain=61),
    ]


def clip(name, length, curves, wrap="clamp"):
    return {"name": name, "length": length, "wrap": wrap, "curves": curves}


def rot(path, keys, interp="smooth"):
    return {"path": path, "property": "rotation", "interp": interp, "keys": keys}


def pos(path, keys, interp="smooth"):
    return {"path": path, "property": "position", "interp": interp, "keys": keys}


def fire_clip(kick, climb):
    return clip("Fire", 0.14, [pos("Gun", [[0, [0, 0, 0]], [0.03, [0, 0.004, -kick]], [0.14, [0, 0, 0]]]),
                               rot("Gun", [[0, [0, 0, 0]], [0.03, [-climb, 0, 0]], [0.14, [0, 0, 0]]])], "once")


def reload_clip(length, mag):
    dip = [[0, [0, 0, 0]], [0.2 * length, [-16, 18, 30]], [0.8 * length, [-16, 18, 30]], [length, [0, 0, 0]]]
    curves = [rot("Gun", dip), pos("Gun", [[0, [0, 0, 0]], [0.2 * length, [0, -0.03, 0]],
                                            [0.8 * length, [0, -0.03, 0]], [length, [0, 0, 0]]])]
    if mag:
        curves.append(pos("Gun/Mag", [[0, mag], [0.3 * length, [mag[0], mag[1] - 0.2, mag[2]]],
                                      [0.6 * length, [mag[0], mag[1] - 0.2, mag[2]]], [0.8 * length, mag],
                                      [length, mag]]))
    return clip("Reload", length, curves, "once")


def shell_reload_clip():
    return clip("Reload", 0.6, [rot("Gun", [[0, [0, 0, 0]], [0.15, [-8, 10, 22]], [0.45, [-8, 10, 22]], [0.6, [0, 0, 0]]]),
                               pos("Gun/Pump", [[0, [0, -0.068, 0.27]], [0.6, [0, -0.068, 0.27]]])], "once")


def ready_clip():
    return clip("Ready", 0.4, [rot("Gun", [[0, [-35, 0, 10]], [0.4, [0, 0, 0]]])], "once")


def neutral_clip():
    return clip("Neutral", 0.1, [rot("Gun", [[0, [0, 0, 0]], [0.1, [0, 0, 0]]]),
                                 pos("Gun", [[0, [0, 0, 0]], [0.1, [0, 0, 0]]])], "once")


def melee_clip(name, side):
    s = 1 if side == "left" else -1
    return clip(name, 0.5, [rot("Gun", [[0, [0, 0, 0]], [0.12, [-20, 40 * s, 30 * s]], [0.25, [25, -45 * s, -20 * s]],
                                        [0.5, [0, 0, 0]]]),
                            pos("Gun", [[0, [0, 0, 0]], [0.12, [0.05 * s, 0.03, -0.02]], [0.25, [-0.08 * s, -0.02, 0.12]],
                                        [0.5, [0, 0, 0]]])], "once")


def lowered_clip(pistol):
    name = "PistolSprinting" if pistol else "RifleSprinting"
    down = [-22, -38, 18] if not pistol else [-45, -10, 10]
    return clip(name, 0.5, [rot("Pose", [[0, [0, 0, 0]], [0.5, down]]),
                            pos("Pose", [[0, [0, 0, 0]], [0.5, [-0.02, -0.05, -0.03]]])])


GUNS = {
    # slot: name, parts, tuning
    1: ("Rifle", rifle_parts, dict(
        damage=34, fireRate=0.1, shotSpread=0.018, bulletsPerClip=30, bulletsToReload=30, reloadTime=2.1,
        range=250, force=220, kickUp=1.4, kickSide=0.55, useRecoilIncrease=True, shotsBeforeRecoil=4,
        zoomFOV=50, fireSnd="shot.wav", reloadSnd="reload.wav", muzzle=[0, -0.045, 0.6],
        port=[0.03, -0.035, 0.06], hip=[0.12, -0.105, 0.04], aim=[0, -0.0115, 0.0], mag=[0, -0.14, 0.10],
        kick=0.03, climb=3)),
    2: ("Pistol", pistol_parts, dict(
        damage=28, fireRate=0.18, semiAuto=True, shotSpread=0.012, bulletsPerClip=12, bulletsToReload=12,
        reloadTime=1.5, range=120, force=150, kickUp=2.2, kickSide=0.8, PistolSprintAnim=True, zoomFOV=60,
        fireSnd="shot_pistol.wav", reloadSnd="reload_pistol.wav", muzzle=[0, -0.03, 0.19], port=[0.02, -0.02, 0.06],
        hip=[0.1, -0.1, 0.14], aim=[0, -0.0005, 0.07], mag=[0, -0.17, -0.035], kick=0.025, climb=7)),
    3: ("SMG", smg_parts, dict(
        damage=22, fireRate=0.07, shotSpread=0.03, bulletsPerClip=32, bulletsToReload=32, reloadTime=1.8,
        range=120, force=150, kickUp=0.9, kickSide=0.6, useRecoilIncrease=True, shotsBeforeRecoil=6, zoomFOV=58,
        fireSnd="shot_smg.wav", reloadSnd="reload.wav", muzzle=[0, -0.045, 0.29], port=[0.028, -0.03, 0.08],
        hip=[0.1, -0.095, 0.1], aim=[0, -0.0095, 0.03], mag=[0, -0.15, 0.10], kick=0.02, climb=2)),
    4: ("Shotgun", shotgun_parts, dict(
        damage=14, fireRate=0.85, semiAuto=True, shotSpread=0.075, projectileCount=8, bulletsPerClip=6,
        bulletsToReload=1, reloadTime=0.55, reloadLastTime=0.8, range=60, force=120, kickUp=5.5, kickSide=1.5,
        zoomFOV=60, fireSnd="shot_shotgun.wav", reloadSnd="reload_shell.wav", reloadLastSnd="pump.wav",
        muzzle=[0, -0.035, 0.6], port=[0.03, -0.04, 0.02], hip=[0.11, -0.09, 0.02], aim=[0, 0.003, -0.02],
        mag=None, kick=0.05, climb=8)),
    5: ("Sniper", sniper_parts, dict(
        damage=120, fireRate=1.4, semiAuto=True, shotSpread=0.024, bulletsPerClip=5, bulletsToReload=5,
        reloadTime=2.6, range=600, force=400, kickUp=6.0, kickSide=1.0, zoomFOV=40, fireSnd="shot_sniper.wav",
        reloadSnd="bolt.wav", muzzle=[0, -0.065, 0.72], port=[0.035, -0.06, -0.02], hip=[0.12, -0.09, 0.05],
        # Aimed, the scope overlay does the seeing: the rifle drops out of the view under it.
        aim=[0, -0.3, -0.05], mag=[0, -0.13, 0.08], kick=0.06, climb=6)),
}


# How far in front of the eye a gun model sits: the stock just reaches the cheek.
MODEL_Z = 0.16


def weapon_common(slot, name):
    return {"type": "WeaponBehavior", "weaponMesh": {"ref": f"{name}/Pose/Model"}, "bulletMask": BULLET_MASK,
            "noammoSnd": "dry_click.wav", "readySnd": "weapon_ready.wav"}


def gun_slot(slot):
    name, parts, t = GUNS[slot]
    wb = weapon_common(slot, name)
    model_path = f"{name}/Pose/Model/Gun"
    for k in ("damage", "fireRate", "semiAuto", "shotSpread", "projectileCount", "bulletsPerClip", "bulletsToReload",
              "reloadTime", "reloadLastTime", "range", "force", "kickUp", "kickSide", "useRecoilIncrease",
              "shotsBeforeRecoil", "PistolSprintAnim", "zoomFOV"):
        if k in t:
            wb[k] = t[k]
    wb.update({
        "bulletsLeft": t["bulletsPerClip"], "maxAmmo": t["bulletsPerClip"] * 10,
        "fireSnd": t["fireSnd"], "reloadSnd": t["reloadSnd"], "reloadLastSnd": t.get("reloadLastSnd", t["reloadSnd"]),
        "muzzleFlash": {"ref": model_path + "/MuzzleFlash"}, "muzzleLightObj": {"ref": model_path + "/MuzzleLight"},
        "shellEjectPosition": {"ref": model_path + "/ShellPort"},
        "shellPrefabRB": {"template": "templates/fx/shell_body.json"},
        "shellPrefabMesh": {"template": "templates/fx/shell_model.json" if slot != 4 else "templates/fx/shell_shotgun.json"},
        "shellForce": 0.012, "shellScale": [1, 1, 1],
        "weaponUnzoomXPosition": t["hip"][0], "weaponUnzoomYPosition": t["hip"][1], "weaponUnzoomZPosition": t["hip"][2],
        "weaponZoomXPosition": t["aim"][0], "weaponZoomYPosition": t["aim"][1], "weaponZoomZPosition": t["aim"][2],
        "weaponSprintXPosition": 0.04, "weaponSprintYPosition": -0.02,
        "kickBackAmtUnzoom": -0.03, "kickBackAmtZoom": -0.015,
    })
    if slot == 4:
        wb["shellEjectDelay"] = 0.35
    if slot == 5:
        wb["shellEjectDelay"] = 0.6
    pistol = t.get("PistolSprintAnim", False)
    model_clips = [fire_clip(t["kick"], t["climb"]),
                   shell_reload_clip() if slot == 4 else reload_clip(t["reloadTime"] / 1.15, t["mag"]),
                   ready_clip(), neutral_clip()]
    gun = {"name": "Gun", "children": [p for p in parts()] + [
        flash(t["muzzle"], 0.16 if slot != 2 else 0.1), light(t["muzzle"]),
        {"name": "ShellPort", "position": t["port"], "rotation": [0, 0, 0]}]}
    return {"name": name, "position": t["hip"], "components": [
        wb, {"type": "ClipPlayer", "playAutomatically": False, "clips": [lowered_clip(pistol)]}],
        "children": [{"name": "Pose", "children": [{"name": "Model", "position": [0, 0, MODEL_Z], "components": [
            {"type": "ClipPlayer", "playAutomatically": False, "clips": model_clips}], "children": [gun]}]}]}


def knife_slot():
    wb = {"type": "WeaponBehavior", "weaponMesh": {"ref": "Knife/Pose/Model"}, "bulletMask": BULLET_MASK,
          "meleeSwingDelay": 0.2, "damage": 55, "range": 1.6, "fireRate": 0.55, "force": 80,
          "bulletsPerClip": 1, "bulletsToReload": 1, "bulletsLeft": 1, "fireSnd": "melee_swing.wav",
          "noammoSnd": "dry_click.wav", "readySnd": "weapon_ready.wav", "silentShots": True, "canZoom": False,
          "weaponUnzoomXPosition": 0.12, "weaponUnzoomYPosition": -0.09, "weaponUnzoomZPosition": 0.12,
          "PistolSprintAnim": True, "droppable": False, "addsToTotalWeaps": False}
    return {"name": "Knife", "position": [0.12, -0.09, 0.12], "components": [
        wb, {"type": "ClipPlayer", "playAutomatically": False, "clips": [lowered_clip(True)]}],
        "children": [{"name": "Pose", "children": [{"name": "Model", "rotation": [0, -12, -20], "components": [
            {"type": "ClipPlayer", "playAutomatically": False,
             "clips": [melee_clip("MeleeSwingLeft", "left"), melee_clip("MeleeSwingRight", "right"), ready_clip(),
                       neutral_clip()]}],
            "children": [{"name": "Gun", "children": knife_parts()}]}]}]}


def empty_hands():
    return {"name": "EmptyHands", "components": [
        {"type": "WeaponBehavior", "unarmed": True,
         "canZoom": False, "droppable": False, "addsToTotalWeaps": False, "bulletsPerClip": 0, "bulletsToReload": 0},
        {"type": "ClipPlayer", "playAutomatically": False, "clips": [lowered_clip(False)]}],
        "children": [{"name": "Pose"}]}


def camera_clips():
    def kick(name, length, pitch, roll, yaw=0.0):
        return clip(name, length, [
            {"path": "", "property": "CameraKick.CameraPitchAmt", "interp": "smooth",
             "keys": [[0, 0], [length * 0.25, pitch], [length * 0.7, -pitch * 0.5], [length, 0]]},
            {"path": "", "property": "CameraKick.CameraRollAmt", "interp": "smooth",
             "keys": [[0, 0], [length * 0.3, roll], [length * 0.75, -roll * 0.5], [length, 0]]},
            {"path": "", "property": "CameraKick.CameraYawAmt", "interp": "smooth",
             "keys": [[0, 0], [length * 0.3, yaw], [length, 0]]}], "once")
    return {
        "camera_switch": kick("CameraSwitch", 0.5, 0.12, 0.06),
        "camera_reload_mp5": kick("CameraReloadMP5", 1.6, 0.08, 0.1),
        "camera_reload_ak47": kick("CameraReloadAK47", 2.0, 0.1, 0.12),
        "camera_reload_pistol": kick("CameraReloadPistol", 1.2, 0.06, 0.08),
        "camera_reload_single": kick("CameraReloadSingle", 0.5, 0.05, 0.04),
        "camera_melee_left": kick("CameraMeleeSwingLeft", 0.45, 0.1, -0.15, 0.2),
        "camera_melee_right": kick("CameraMeleeSwingRight", 0.45, 0.1, 0.15, -0.2),
    }


def mark(name, color, size):
    return {"name": name, "children": [{"name": "Mark", "scale": [size, 1, size], "components": [
        {"type": "MeshRenderer", "mesh": {"plane": [1, 1]}, "color": color, "lit": True, "transparent": True},
        {"type": "FadeOutDecals", "markDuration": 10}]}]}


def burst(name, color, end, count, speed, gravity, size, billboard=True, lifetime=0.45):
    return {"name": name, "components": [
        {"type": "ParticleBurst", "count": count, "speed": speed, "gravity": gravity, "size": size,
         "endSize": size * 2.2 if billboard else size, "color": color, "endColor": end, "billboard": billboard,
         "lifetime": lifetime}]}


def effects():
    fx = {
        "mark_dirt": mark("BulletMarkDirt", [0.08, 0.06, 0.05, 0.9], 0.07),
        "mark_metal": mark("BulletMarkMetal", [0.2, 0.2, 0.22, 0.95], 0.05),
        "mark_wood": mark("BulletMarkWood", [0.15, 0.09, 0.04, 0.95], 0.055),
        "mark_glass": mark("BulletMarkGlass", [0.85, 0.9, 0.95, 0.6], 0.09),
        "mark_stone": mark("BulletMarkStone", [0.12, 0.12, 0.12, 0.9], 0.06),
        "mark_melee": mark("SlashMark", [0.1, 0.08, 0.06, 0.8], 0.09),
        "impact_dirt": burst("DirtBurst", [0.5, 0.43, 0.33, 0.9], [0.5, 0.43, 0.33, 0], 8, 2.2, 5.0, 0.06),
        "impact_stone": burst("StoneBurst", [0.6, 0.6, 0.58, 0.9], [0.6, 0.6, 0.58, 0], 8, 2.6, 6.0, 0.05),
        "impact_metal": burst("Sparks", [1.0, 0.85, 0.4, 1], [1.0, 0.4, 0.1, 0], 10, 5.0, 9.0, 0.018, False, 0.3),
        "impact_wood": burst("Splinters", [0.55, 0.38, 0.2, 1], [0.55, 0.38, 0.2, 0], 7, 3.0, 9.0, 0.025, False),
        "impact_glass": burst("GlassShards", [0.8, 0.9, 1.0, 0.9], [0.8, 0.9, 1.0, 0], 9, 3.0, 9.0, 0.02, False),
        "impact_water": burst("Splash", [0.75, 0.85, 0.95, 0.8], [0.75, 0.85, 0.95, 0], 10, 3.5, 9.0, 0.05, True, 0.6),
        "impact_flesh": burst("BloodPuff", [0.5, 0.03, 0.02, 0.95], [0.35, 0.02, 0.01, 0], 9, 1.8, 4.0, 0.05),
        "tracer": {"name": "Tracer", "components": [
            {"type": "MeshRenderer", "mesh": {"box": [1, 1, 1]}, "color": [1, 0.85, 0.45, 0.85], "lit": False,
             "transparent": True, "shown": False},
            {"type": "Tracer", "speed": 320, "length": 2.0, "width": 0.012}]},
        "shell_body": {"name": "ShellBody", "layer": 12, "components": [
            {"type": "Body", "mass": 0.02, "drag": 0.2},
            {"type": "CapsuleCollider", "radius": 0.005, "height": 0.025},
            {"type": "ShellEjection", "shellSounds": ["shell.wav"]}]},
        "shell_model": {"name": "ShellModel", "components": [
            {"type": "MeshRenderer", "mesh": {"cylinder": [0.0045, 0.024]}, "color": [0.78, 0.6, 0.22, 1]}]},
        "shell_shotgun": {"name": "ShellModel", "components": [
            {"type": "MeshRenderer", "mesh": {"cylinder": [0.009, 0.05]}, "color": [0.7, 0.1, 0.08, 1]}]},
    }
    return fx


def rack():
    """The weapons root: the rack, the shot effects, the sway and the rack's two sound sources.

    The player template names the player and the camera rig for it (PlayerWeapons.playerObj,
    GunSway.playerObj and cameraObj); the weapons find the player through the rack."""
    marks = lambda k: [{"template": f"templates/fx/mark_{k}.json"}]
    imp = lambda k: {"template": f"templates/fx/impact_{k}.json"}
    effects_comp = {
        "type": "WeaponEffects", "weaponObj": {"ref": "."},
        "dirtImpact": imp("dirt"), "metalImpact": imp("metal"), "woodImpact": imp("wood"), "waterImpact": imp("water"),
        "glassImpact": imp("glass"), "fleshImpact": imp("flesh"), "stoneImpact": imp("stone"),
        "dirtImpactMelee": imp("dirt"), "metalImpactMelee": imp("metal"), "woodImpactMelee": imp("wood"),
        "stoneImpactMelee": imp("stone"),
        "dirtMarks": marks("dirt"), "metalMarks": marks("metal"), "woodMarks": marks("wood"),
        "glassMarks": marks("glass"), "stoneMarks": marks("stone"),
        "dirtMarksMelee": marks("melee"), "metalMarksMelee": marks("melee"), "woodMarksMelee": marks("melee"),
        "defaultImpactSounds": ["impact_default.wav"], "metalImpactSounds": ["impact_metal.wav"],
        "woodImpactSounds": ["impact_wood.wav"], "waterImpactSounds": ["impact_water.wav"],
        "glassImpactSounds": ["impact_glass.wav"], "fleshImpactSounds": ["impact_flesh.wav"],
        "stoneImpactSounds": ["impact_stone.wav"],
        "defaultImpactSoundsMelee": ["knife_hit.wav"], "metalImpactSoundsMelee": ["knife_hit.wav"],
        "woodImpactSoundsMelee": ["knife_hit.wav"], "fleshImpactSoundsMelee": ["squish.wav"],
        "stoneImpactSoundsMelee": ["knife_hit.wav"],
        "tracerObj": {"template": "templates/fx/tracer.json"}, "tracerEvery": 2}
    order = ["EmptyHands", "Rifle", "Pistol", "SMG", "Shotgun", "Sniper", "Knife"]
    return {
        "name": "Weapons",
        "components": [
            {"type": "AudioSource", "playOnAwake": False, "volume": 0.9},
            {"type": "AudioSource", "playOnAwake": False},
            {"type": "PlayerWeapons", "firstWeapon": 0, "backupWeapon": 2,
             "weaponOrder": [{"ref": n} for n in order],
             "ammoGuiObj": {"template": "templates/ammo_readout.json"}, "changesnd": "weapon_change.wav"},
            effects_comp,
            {"type": "GunSway", "weaponObj": {"ref": "."}}],
        "children": [on_layer(w, WEAPON_LAYER) for w in [empty_hands()] + [gun_slot(s) for s in (1, 2, 3, 4, 5)] +
                     [knife_slot()]],
    }


def dumps(v, ind=0):
    """JSON with one key per line and short lists of numbers kept on one line."""
    pad = "  " * ind
    if isinstance(v, dict):
        if not v:
            return "{}"
        items = [f'{pad}  {json.dumps(k)}: {dumps(x, ind + 1)}' for k, x in v.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(v, list):
        flat = json.dumps(v)
        if len(flat) <= 90 and not any(isinstance(x, dict) for x in v):
            return flat
        return "[\n" + ",\n".join(pad + "  " + dumps(x, ind + 1) for x in v) + "\n" + pad + "]"
    if isinstance(v, float):
        return json.dumps(round(v, 5))
    return json.dumps(v)


def write(rel, data):
    path = os.path.join(ASSETS, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(dumps(data) + "\n")


def main():
    write("templates/weapons/rack.json", rack())
    for k, v in effects().items():
        write(f"templates/fx/{k}.json", v)
    for k, v in camera_clips().items():
        write(f"anim/weapons/{k}.json", v)
    write("templates/ammo_readout.json", {"name": "AmmoReadout", "components": [{"type": "AmmoText"}],
                                         "children": [{"name": "Second", "components": [{"type": "AmmoText"}]}]})
    print("wrote the weapon rack, effects and camera clips under", os.path.normpath(ASSETS))


if __name__ == "__main__":
    main()
