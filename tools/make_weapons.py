#!/usr/bin/env python3
"""Writes the player's weapon rack content: one template per weapon slot (models built from
primitives, their clips, sounds and tuning), the shot-effect templates (marks, bursts, shells,
tracer) and the camera clips the weapons play.

The tuning table lives here, next to the models, so a gun's numbers and its look change together.
Usage: tools/make_weapons.py   (writes under assets/)
"""
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(HERE, "..", "assets")

# Two or three tones a gun: dark phosphated steel, lighter worn steel on the moving and turned
# parts, black polymer furniture; then tan or wood where a gun has them. Ports, bores and the
# inside of apertures are near black so the openings read as openings.
METAL = [0.27, 0.28, 0.3, 1]
METAL_LIGHT = [0.45, 0.46, 0.48, 1]
POLYMER = [0.2, 0.2, 0.19, 1]
HOLE = [0.04, 0.04, 0.045, 1]
WOOD = [0.4, 0.25, 0.13, 1]
TAN = [0.5, 0.43, 0.31, 1]
GLASS = [0.15, 0.25, 0.35, 1]
GLOVE = [0.12, 0.115, 0.1, 1]
KNUCKLE = [0.2, 0.19, 0.16, 1]
SLEEVE = [0.3, 0.32, 0.22, 1]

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


def part(name, mesh, pos, color, rot=None, texture=None, material=None):
    comp = {"type": "MeshRenderer", "mesh": mesh, "color": color}
    if texture:
        comp["texture"] = texture
    if material:
        comp["material"] = material
    o = {"name": name, "position": pos, "components": [comp]}
    if rot:
        o["rotation"] = rot
    return o


# One speckle for every grained part, so all of a gun's parts of one shape share a texture and
# draw together; the colour gives each part its tone.
GRAIN = {"noise": {"size": 64, "seed": 7, "a": [1, 1, 1, 1], "b": [0.86, 0.86, 0.86, 1]}}
# The packaged wood for the wooden furniture, mapped by the part's own coordinates so the grain
# stays put on a gun that moves with the eye; without the art the colour alone shows.
SURFACE = {tuple(WOOD): "gunwood"}


def box(name, size, pos, color, rot=None, grain=True):
    return part(name, {"box": size}, pos, color, rot, GRAIN if grain else None, SURFACE.get(tuple(color)))


def tube(name, radius, length, pos, color):
    # Cylinders stand along +Y; turned onto the barrel's axis (+Z).
    return part(name, {"cylinder": [radius, length]}, pos, color, [90, 0, 0], None, SURFACE.get(tuple(color)))


def cone(name, radius, length, pos, color, back=False):
    # Tip forward (+Z), or back towards the eye.
    return part(name, {"cone": [radius, length]}, pos, color, [-90 if back else 90, 0, 0])


def raked(deg):
    """Rotation of a part standing along Y whose foot reaches `deg` degrees back towards the
    eye (a pistol grip) or, negative, forward (a curved magazine's lower half): the top tips
    towards the muzzle as the foot goes back."""
    return [deg, 0, 0]


def limb(name, width, start, end, color):
    """A box of cross-section `width` from `start` to `end` (forearms and sleeves)."""
    d = [e - s for s, e in zip(start, end)]
    length = math.sqrt(sum(c * c for c in d))
    pitch = math.degrees(math.asin(-d[1] / length))
    yaw = math.degrees(math.atan2(d[0], d[2]))
    mid = [(s + e) / 2 for s, e in zip(start, end)]
    return box(name, [width[0], width[1], length], [round(c, 4) for c in mid], color,
               [round(pitch, 2), round(yaw, 2), 0])


def part_with(name, base, children):
    """A part carrying smaller parts that move with it (a magazine's lower half, a pump's ridges),
    placed in its own frame; the whole keeps the name the clips move."""
    base["name"] = name
    base["children"] = children
    return base


def offset(p, d):
    return [round(a + b, 4) for a, b in zip(p, d)]


def right_hand(grip, rake, elbow):
    """A gloved hand round a pistol grip at `grip` (its centre, raked like the grip) with the
    forearm running to `elbow`: palm, wrapped fingers, the trigger finger along the frame, the
    thumb over the far side and the sleeve."""
    r = raked(rake)
    wrist = offset(grip, [0.004, -0.05, -0.05])
    return [
        box("RightPalm", [0.046, 0.07, 0.04], offset(grip, [0.003, -0.006, -0.022]), GLOVE, r),
        box("RightFingers", [0.05, 0.062, 0.022], offset(grip, [0.001, -0.012, 0.027]), KNUCKLE, r),
        box("RightTrigger", [0.012, 0.012, 0.05], offset(grip, [0.019, 0.044, 0.05]), GLOVE, [-6, 0, 0]),
        box("RightThumb", [0.012, 0.014, 0.045], offset(grip, [-0.022, 0.036, 0.012]), KNUCKLE, [-8, 0, 0]),
        limb("RightSleeve", [0.072, 0.07], offset(wrist, [0.005, -0.01, -0.01]), elbow, SLEEVE),
    ]


def left_hand(hold, half_width, elbow, fingers_up=0.03):
    """The support hand under a handguard or pump at `hold` (the middle of its underside),
    `half_width` the half width of what it holds: palm below, fingers up the right side,
    thumb up the left, the sleeve to `elbow`."""
    wrist = offset(hold, [-0.012, -0.028, -0.06])
    return [
        box("LeftPalm", [half_width * 2 + 0.008, 0.022, 0.075], offset(hold, [0, -0.01, 0]), GLOVE),
        box("LeftFingers", [0.014, fingers_up + 0.012, 0.07], offset(hold, [half_width + 0.006, fingers_up / 2, 0.004]),
            KNUCKLE),
        box("LeftThumb", [0.012, fingers_up, 0.05], offset(hold, [-half_width - 0.005, fingers_up / 2 - 0.004, -0.008]),
            KNUCKLE, [0, 10, 0]),
        limb("LeftSleeve", [0.07, 0.068], offset(wrist, [0, -0.01, -0.01]), elbow, SLEEVE),
    ]


def flash(pos, size):
    return {"name": "MuzzleFlash", "position": pos, "components": [
        {"type": "MeshRenderer", "mesh": {"sphere": [size * 0.32]}, "color": [1, 1, 1, 0],
         "texture": {"solid": [1.0, 0.78, 0.38, 1]}, "lit": False, "transparent": True, "shown": False}]}


def light(pos):
    return {"name": "MuzzleLight", "position": pos, "components": [
        {"type": "Light", "lightType": "point", "color": [1.0, 0.8, 0.5, 1], "intensity": 0, "range": 6}]}


def rifle_parts():
    # The sight line: the aimed position puts the front post's tip (y 0.0075) just under the
    # crosshair, seen through the rear peep.
    return [
        # Receiver: upper with its ejection port, forward assist and charging handle; lower with
        # the magazine well and the trigger group.
        box("Receiver", [0.05, 0.042, 0.30], [0, -0.041, 0.04], METAL),
        box("LowerReceiver", [0.046, 0.034, 0.2], [0, -0.079, 0.0], POLYMER),
        box("MagWell", [0.05, 0.036, 0.078], [0, -0.098, 0.1], METAL),
        box("EjectionPort", [0.003, 0.016, 0.06], [0.025, -0.042, 0.065], HOLE, grain=False),
        box("ChargingHandle", [0.028, 0.009, 0.04], [0, -0.022, -0.125], METAL_LIGHT),
        box("Rail", [0.026, 0.007, 0.29], [0, -0.0165, 0.1], METAL),
        # Rear aperture: a peep ring between two guard ears, on a base that clamps the rail; its
        # hole is centred on the line from the eye to the front post's tip.
        box("RearSightBase", [0.018, 0.01, 0.024], [0, -0.009, 0.0], METAL),
        box("RearSightL", [0.003, 0.02, 0.008], [-0.0055, 0.006, 0.0], METAL),
        box("RearSightR", [0.003, 0.02, 0.008], [0.0055, 0.006, 0.0], METAL),
        box("RearPeepTop", [0.014, 0.003, 0.006], [0, 0.0143, 0.0], METAL),
        box("RearPeepBottom", [0.014, 0.003, 0.006], [0, 0.0063, 0.0], METAL),
        # Handguard with cooling slots down the side the shooter sees.
        box("Handguard", [0.056, 0.05, 0.22], [0, -0.048, 0.29], POLYMER),
        box("VentA", [0.003, 0.011, 0.04], [-0.028, -0.05, 0.225], HOLE, grain=False),
        box("VentB", [0.003, 0.011, 0.04], [-0.028, -0.05, 0.285], HOLE, grain=False),
        # Barrel, gas block with the front post and its guard ears, a slotted muzzle brake.
        tube("Barrel", 0.0105, 0.2, [0, -0.045, 0.49], METAL_LIGHT),
        box("GasBlock", [0.026, 0.024, 0.022], [0, -0.037, 0.44], METAL),
        box("FrontSightBase", [0.02, 0.02, 0.014], [0, -0.018, 0.38], METAL),
        box("FrontSight", [0.004, 0.03, 0.005], [0, -0.0075, 0.38], METAL_LIGHT),
        box("FrontEarL", [0.003, 0.028, 0.012], [-0.009, -0.011, 0.38], METAL),
        box("FrontEarR", [0.003, 0.028, 0.012], [0.009, -0.011, 0.38], METAL),
        tube("MuzzleBrake", 0.015, 0.05, [0, -0.045, 0.6], METAL),
        box("BrakeSlots", [0.032, 0.005, 0.032], [0, -0.045, 0.602], HOLE, grain=False),
        # Trigger, its guard, the raked pistol grip.
        box("TriggerGuard", [0.008, 0.004, 0.075], [0, -0.123, 0.015], METAL),
        box("GuardFront", [0.008, 0.028, 0.005], [0, -0.108, 0.052], METAL),
        box("Trigger", [0.005, 0.02, 0.007], [0, -0.105, 0.02], METAL_LIGHT, [-15, 0, 0]),
        box("Grip", [0.034, 0.1, 0.045], [0, -0.128, -0.045], POLYMER, raked(18)),
        # A curved magazine: two halves at different angles under a base plate. Its root keeps
        # the part name the reload clip drops.
        part_with("Mag", box("Mag", [0.032, 0.075, 0.062], [0, -0.14, 0.1], METAL, raked(-8)), [
            box("MagLower", [0.031, 0.07, 0.06], [0, -0.064, 0.01], METAL, raked(-14)),
            box("MagBase", [0.036, 0.01, 0.066], [0, -0.1, 0.024], POLYMER, raked(-14))]),
        # Buffer tube and a stock with cheek rest and rubber butt pad.
        tube("BufferTube", 0.014, 0.14, [0, -0.045, -0.17], METAL),
        box("Stock", [0.042, 0.06, 0.17], [0, -0.06, -0.25], POLYMER),
        box("ButtPad", [0.046, 0.085, 0.016], [0, -0.07, -0.34], HOLE),
    ]


def rifle_hands():
    return (right_hand([0, -0.128, -0.045], 18, [0.13, -0.36, -0.42]) + left_hand([0, -0.073, 0.29], 0.028, [-0.2, -0.3, -0.1]))


def pistol_parts():
    return [
        box("Slide", [0.032, 0.035, 0.19], [0, -0.03, 0.05], METAL),
        box("SlideSerrations", [0.034, 0.022, 0.03], [0, -0.03, -0.025], POLYMER),
        box("EjectionPort", [0.003, 0.014, 0.04], [0.016, -0.025, 0.06], HOLE, grain=False),
        box("Frame", [0.03, 0.025, 0.16], [0, -0.058, 0.055], POLYMER),
        box("FrameRail", [0.026, 0.008, 0.05], [0, -0.072, 0.105], POLYMER),
        box("Grip", [0.03, 0.11, 0.05], [0, -0.11, -0.02], POLYMER, [14, 0, 0]),
        box("Backstrap", [0.032, 0.09, 0.012], [0, -0.105, -0.048], POLYMER, [14, 0, 0]),
        box("TriggerGuard", [0.008, 0.004, 0.05], [0, -0.088, 0.05], POLYMER),
        box("GuardFront", [0.008, 0.02, 0.005], [0, -0.078, 0.075], POLYMER),
        box("Trigger", [0.005, 0.018, 0.006], [0, -0.074, 0.045], METAL, [-15, 0, 0]),
        box("Hammer", [0.01, 0.014, 0.01], [0, -0.02, -0.048], METAL, [-20, 0, 0]),
        box("Mag", [0.024, 0.02, 0.04], [0, -0.17, -0.035], METAL, [14, 0, 0]),
        # Three-dot sights: a notched rear plate and a front post; the tip is the aim point.
        box("RearSight", [0.026, 0.006, 0.01], [0, -0.011, -0.03], METAL),
        box("RearSightL", [0.009, 0.008, 0.01], [-0.0085, -0.006, -0.03], METAL),
        box("RearSightR", [0.009, 0.008, 0.01], [0.0085, -0.006, -0.03], METAL),
        box("FrontSight", [0.006, 0.014, 0.008], [0, -0.008, 0.135], METAL_LIGHT),
        tube("Muzzle", 0.008, 0.02, [0, -0.03, 0.15], METAL),
        tube("Bore", 0.005, 0.004, [0, -0.03, 0.161], HOLE),
    ]


def pistol_hands():
    return (right_hand([0, -0.11, -0.02], 14, [0.12, -0.34, -0.42]) + [
        # The support hand wraps the shooting hand.
        box("LeftPalm", [0.022, 0.07, 0.06], [-0.032, -0.118, -0.01], GLOVE, [14, 0, 0]),
        box("LeftFingers", [0.05, 0.05, 0.02], [-0.008, -0.125, 0.028], KNUCKLE, [14, 0, 0]),
        box("LeftThumb", [0.012, 0.012, 0.05], [-0.021, -0.058, 0.03], KNUCKLE),
        limb("LeftSleeve", [0.07, 0.068], [-0.05, -0.15, -0.05], [-0.22, -0.34, -0.35], SLEEVE),
    ])


def smg_parts():
    return [
        box("Receiver", [0.048, 0.065, 0.24], [0, -0.05, 0.05], METAL),
        box("ReceiverTop", [0.036, 0.008, 0.22], [0, -0.014, 0.05], METAL_LIGHT),
        box("EjectionPort", [0.003, 0.016, 0.045], [0.0245, -0.04, 0.08], HOLE, grain=False),
        box("ChargingSlot", [0.003, 0.008, 0.09], [-0.0245, -0.03, 0.13], HOLE, grain=False),
        box("ChargingHandle", [0.018, 0.01, 0.01], [-0.032, -0.03, 0.16], METAL_LIGHT),
        box("LowerFrame", [0.042, 0.03, 0.12], [0, -0.092, 0.0], POLYMER),
        box("Foregrip", [0.05, 0.04, 0.09], [0, -0.075, 0.2], POLYMER),
        box("GripVentA", [0.003, 0.01, 0.06], [-0.0255, -0.072, 0.2], HOLE, grain=False),
        tube("Barrel", 0.012, 0.1, [0, -0.045, 0.22], METAL_LIGHT),
        tube("MuzzleNut", 0.016, 0.03, [0, -0.045, 0.27], METAL),
        tube("Bore", 0.006, 0.004, [0, -0.045, 0.286], HOLE),
        box("MagWell", [0.036, 0.03, 0.05], [0, -0.092, 0.1], METAL),
        part_with("Mag", box("Mag", [0.028, 0.09, 0.036], [0, -0.15, 0.1], METAL, raked(-5)), [
            box("MagLower", [0.028, 0.08, 0.036], [0, -0.082, 0.006], METAL, raked(-9)),
            box("MagBase", [0.032, 0.008, 0.04], [0, -0.122, 0.012], POLYMER, raked(-9))]),
        box("TriggerGuard", [0.008, 0.004, 0.06], [0, -0.128, 0.02], POLYMER),
        box("GuardFront", [0.008, 0.03, 0.005], [0, -0.113, 0.05], POLYMER),
        box("Trigger", [0.005, 0.018, 0.006], [0, -0.112, 0.022], METAL_LIGHT, [-15, 0, 0]),
        box("Grip", [0.032, 0.095, 0.042], [0, -0.12, -0.03], POLYMER, [15, 0, 0]),
        box("StockBar", [0.012, 0.012, 0.2], [0.018, -0.05, -0.16], METAL_LIGHT),
        box("StockBarL", [0.012, 0.012, 0.2], [-0.018, -0.05, -0.16], METAL_LIGHT),
        box("ButtPlate", [0.05, 0.07, 0.015], [0, -0.06, -0.26], POLYMER),
        box("ButtPad", [0.052, 0.074, 0.008], [0, -0.06, -0.27], HOLE),
        # Hooded sights: a drum with a peep hole at the rear, a post in a ring at the front.
        box("RearSightL", [0.005, 0.018, 0.01], [-0.01, -0.013, -0.04], METAL),
        box("RearSightR", [0.005, 0.018, 0.01], [0.01, -0.013, -0.04], METAL),
        box("RearSightBase", [0.025, 0.008, 0.014], [0, -0.018, -0.04], METAL),
        box("FrontSight", [0.006, 0.03, 0.006], [0, -0.01, 0.16], METAL),
        box("FrontHoodL", [0.003, 0.03, 0.012], [-0.01, -0.012, 0.16], METAL),
        box("FrontHoodR", [0.003, 0.03, 0.012], [0.01, -0.012, 0.16], METAL),
    ]


def smg_hands():
    return (right_hand([0, -0.12, -0.03], 15, [0.13, -0.36, -0.42]) + left_hand([0, -0.095, 0.2], 0.025, [-0.2, -0.3, -0.1]))


def shotgun_parts():
    return [
        box("Receiver", [0.052, 0.07, 0.22], [0, -0.055, 0.0], METAL),
        box("EjectionPort", [0.003, 0.022, 0.07], [0.0265, -0.045, 0.02], HOLE, grain=False),
        box("LoadingPort", [0.03, 0.003, 0.08], [0, -0.0905, 0.02], HOLE, grain=False),
        box("ReceiverTop", [0.04, 0.006, 0.2], [0, -0.018, 0.0], METAL_LIGHT),
        tube("Barrel", 0.014, 0.46, [0, -0.035, 0.34], METAL_LIGHT),
        tube("Bore", 0.01, 0.004, [0, -0.035, 0.571], HOLE),
        tube("MagTube", 0.012, 0.38, [0, -0.065, 0.30], METAL),
        tube("MagCap", 0.014, 0.03, [0, -0.065, 0.5], METAL_LIGHT),
        box("BarrelClamp", [0.03, 0.05, 0.012], [0, -0.05, 0.47], METAL),
        part_with("Pump", box("Pump", [0.05, 0.045, 0.14], [0, -0.068, 0.27], WOOD), [
            box("PumpRidgeA", [0.054, 0.05, 0.01], [0, 0, -0.04], WOOD),
            box("PumpRidgeB", [0.054, 0.05, 0.01], [0, 0, 0.0], WOOD),
            box("PumpRidgeC", [0.054, 0.05, 0.01], [0, 0, 0.04], WOOD)]),
        box("TriggerGuard", [0.008, 0.005, 0.07], [0, -0.122, -0.02], METAL),
        box("GuardFront", [0.008, 0.032, 0.005], [0, -0.106, 0.015], METAL),
        box("Trigger", [0.005, 0.022, 0.007], [0, -0.104, -0.02], METAL_LIGHT, [-15, 0, 0]),
        box("Stock", [0.045, 0.085, 0.26], [0, -0.08, -0.23], WOOD, [-4, 0, 0]),
        box("Comb", [0.04, 0.02, 0.16], [0, -0.035, -0.27], WOOD, [-4, 0, 0]),
        box("ButtPad", [0.048, 0.1, 0.018], [0, -0.09, -0.365], HOLE, [-4, 0, 0]),
        box("Grip", [0.034, 0.09, 0.045], [0, -0.11, -0.09], WOOD, [20, 0, 0]),
        box("Bead", [0.008, 0.008, 0.008], [0, -0.016, 0.56], METAL_LIGHT),
        box("Rib", [0.012, 0.006, 0.4], [0, -0.02, 0.34], METAL),
        # A ghost ring ahead of the eye: its hole is centred on the line to the bead.
        box("GhostRingBase", [0.018, 0.004, 0.014], [0, -0.014, 0.08], METAL),
        box("GhostRingL", [0.003, 0.014, 0.006], [-0.0065, -0.0055, 0.08], METAL),
        box("GhostRingR", [0.003, 0.014, 0.006], [0.0065, -0.0055, 0.08], METAL),
        box("GhostRingTop", [0.016, 0.003, 0.006], [0, 0.0003, 0.08], METAL),
    ]


def shotgun_hands():
    return (right_hand([0, -0.11, -0.09], 20, [0.13, -0.36, -0.46]) + left_hand([0, -0.0905, 0.27], 0.025,
                                                                             [-0.2, -0.3, -0.05], 0.04))


def sniper_parts():
    return [
        box("Receiver", [0.05, 0.05, 0.30], [0, -0.07, 0.04], METAL),
        box("EjectionPort", [0.003, 0.02, 0.07], [0.0255, -0.062, -0.0], HOLE, grain=False),
        tube("Barrel", 0.012, 0.5, [0, -0.065, 0.44], METAL_LIGHT),
        tube("BarrelFlute", 0.0125, 0.2, [0, -0.065, 0.36], METAL),
        tube("MuzzleBrake", 0.018, 0.06, [0, -0.065, 0.7], METAL),
        box("BrakePorts", [0.04, 0.008, 0.03], [0, -0.065, 0.7], HOLE, grain=False),
        box("Stock", [0.05, 0.06, 0.5], [0, -0.115, 0.09], TAN),
        box("StockButt", [0.05, 0.1, 0.2], [0, -0.11, -0.24], TAN),
        box("Cheek", [0.045, 0.03, 0.16], [0, -0.045, -0.22], TAN),
        box("ButtPad", [0.052, 0.105, 0.018], [0, -0.11, -0.348], HOLE),
        box("Grip", [0.034, 0.09, 0.045], [0, -0.15, -0.07], TAN, [20, 0, 0]),
        box("TriggerGuard", [0.008, 0.005, 0.06], [0, -0.165, 0.005], METAL),
        box("Trigger", [0.005, 0.02, 0.007], [0, -0.15, 0.005], METAL_LIGHT, [-15, 0, 0]),
        # The scope: tube, objective bell, eyepiece, two turrets, two rings on a base.
        tube("Scope", 0.017, 0.28, [0, -0.008, 0.04], POLYMER),
        part("ScopeBell", {"cone": [0.026, 0.06]}, [0, -0.008, 0.2], POLYMER, [-90, 0, 0]),
        tube("ObjectiveRim", 0.027, 0.02, [0, -0.008, 0.238], POLYMER),
        tube("Eyepiece", 0.022, 0.05, [0, -0.008, -0.11], POLYMER),
        tube("EyeCup", 0.023, 0.012, [0, -0.008, -0.14], HOLE),
        part("Lens", {"cylinder": [0.022, 0.002]}, [0, -0.008, 0.249], GLASS, [90, 0, 0]),
        part("TurretTop", {"cylinder": [0.009, 0.02]}, [0, 0.015, 0.04], METAL),
        part("TurretSide", {"cylinder": [0.009, 0.02]}, [0.024, -0.008, 0.04], METAL, [0, 0, 90]),
        box("RingFront", [0.042, 0.042, 0.012], [0, -0.012, 0.11], METAL),
        box("RingRear", [0.042, 0.042, 0.012], [0, -0.012, -0.03], METAL),
        box("Mount", [0.024, 0.018, 0.2], [0, -0.04, 0.04], METAL),
        part_with("Bolt", box("Bolt", [0.03, 0.008, 0.008], [0.03, -0.06, -0.04], METAL_LIGHT), [
            part("BoltKnob", {"sphere": 0.009}, [0.016, 0, 0], METAL_LIGHT)]),
        box("Mag", [0.03, 0.05, 0.07], [0, -0.13, 0.08], METAL),
    ]


def sniper_hands():
    return (right_hand([0, -0.15, -0.07], 20, [0.13, -0.38, -0.44]) + left_hand([0, -0.145, 0.22], 0.025, [-0.2, -0.32, -0.05]))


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


# The gloves and sleeves holding each gun. Children of the gun itself, so every kick, sway and
# reload clip carries them; kept apart from the gun's parts, which the armory shows bare.
HANDS = {1: rifle_hands, 2: pistol_hands, 3: smg_hands, 4: shotgun_hands, 5: sniper_hands}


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
    gun = {"name": "Gun", "children": parts() + HANDS[slot]() + [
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
            {"type": "ShellEjection", "shellSounds": ["shell_1.wav", "shell_2.wav", "shell_3.wav"]}]},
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
