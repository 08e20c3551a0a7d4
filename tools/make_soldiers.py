#!/usr/bin/env python3
"""Writes the enemy soldier templates (guard, patroller, heavy) and the dead body they turn into.

The living soldier and the dead body share one list of parts, so every node the pose copy looks
up by name exists on both sides. Run it after changing a part; it rewrites
assets/templates/enemy_*.json.

The soldier's origin is the centre of its walking capsule (2 units tall); its "Model" node sits at
the feet, 1 unit below, and the parts hang under it side by side: the dead body's limbs are
separate physics bodies held by joints, and a flat tree keeps each body's pose its own. The
death fall turns the whole "Model" about the feet.
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "assets", "templates")

UNIFORM = [0.20, 0.25, 0.38, 1]   # slate blue: stands apart from the sand, dirt and grass levels
UNIFORM_DARK = [0.15, 0.19, 0.29, 1]
HELMET = [0.16, 0.20, 0.14, 1]
SKIN = [0.72, 0.55, 0.42, 1]
BOOTS = [0.08, 0.08, 0.08, 1]
GUN = [0.10, 0.10, 0.11, 1]

# name: pivot (local to the root), mesh offset from the pivot, box size, colour, mass
PARTS = {
    "Pelvis": ([0, 0.95, 0], [0, 0, 0], [0.36, 0.22, 0.22], UNIFORM_DARK, 3.0),
    "Chest": ([0, 1.30, 0], [0, 0, 0], [0.46, 0.50, 0.26], UNIFORM, 4.0),
    "Head": ([0, 1.62, 0], [0, 0.11, 0], [0.20, 0.22, 0.22], SKIN, 1.0),
    "ArmL": ([-0.30, 1.50, 0], [0, -0.27, 0], [0.13, 0.56, 0.13], UNIFORM, 1.0),
    "ArmR": ([0.30, 1.50, 0], [0, -0.27, 0], [0.13, 0.56, 0.13], UNIFORM, 1.0),
    "LegL": ([-0.10, 0.88, 0], [0, -0.42, 0], [0.16, 0.84, 0.17], UNIFORM_DARK, 2.0),
    "LegR": ([0.10, 0.88, 0], [0, -0.42, 0], [0.16, 0.84, 0.17], UNIFORM_DARK, 2.0),
}
MODEL_OFFSET = [0, -1.0, 0]
RIFLE_AT = [0.12, 1.28, 0.42]
HOLD = {"ArmL": [-75, 20, 0], "ArmR": [-70, -10, 0]}  # arms forward onto the rifle
# joints of the dead body: part -> (parent part, anchor on the part in its own frame)
JOINTS = {
    "Chest": ("Pelvis", [0, -0.22, 0]),
    "Head": ("Chest", [0, 0, 0]),
    "ArmL": ("Chest", [0, 0, 0]),
    "ArmR": ("Chest", [0, 0, 0]),
    "LegL": ("Pelvis", [0, 0, 0]),
    "LegR": ("Pelvis", [0, 0, 0]),
}


def box(size, colour):
    return {"type": "MeshRenderer", "mesh": {"box": size}, "color": colour}


def helmet():
    return {"name": "Helmet", "position": [0, 0.21, 0],
            "components": [{"type": "MeshRenderer", "mesh": {"sphere": 0.145}, "color": HELMET}]}


def boot(leg):
    return {"name": "Boot", "position": [0, -0.80, 0.04],
            "components": [box([0.17, 0.10, 0.28], BOOTS)]}


def rifle(name="Rifle"):
    # Held across the body, muzzle forward, at chest height.
    return {"name": name, "position": RIFLE_AT,
            "components": [box([0.07, 0.11, 0.85], GUN)],
            "children": [{"name": "Stock", "position": [0, -0.06, -0.36],
                          "components": [box([0.06, 0.16, 0.18], GUN)]},
                         {"name": "Magazine", "position": [0, -0.12, 0.08],
                          "components": [box([0.05, 0.16, 0.07], GUN)]}]}


def part_children(name):
    kids = [{"name": "Mesh", "position": PARTS[name][1], "components": [box(PARTS[name][2], PARTS[name][3])]}]
    if name == "Head":
        kids.append(helmet())
    if name.startswith("Leg"):
        kids.append(boot(name))
    return kids


def dead_body():
    parts = []
    for name, (pivot, offset, size, _colour, mass) in PARTS.items():
        comps = [{"type": "Body", "mass": mass, "drag": 0.1, "angularDrag": 0.3},
                 {"type": "BoxCollider", "center": offset, "size": size}]
        if name in JOINTS:
            parent, anchor = JOINTS[name]
            comps.append({"type": "ConeJoint", "connectedBody": {"ref": "Model/" + parent}, "anchor": anchor,
                          "axis": [0, 1, 0], "swingAxis": [1, 0, 0],
                          "swingLimit1": 60, "swingLimit2": 40, "twistLimit": 20})
        parts.append({"name": name, "layer": 9, "tag": "Flesh", "position": pivot, "components": comps,
                      "children": part_children(name)})
    gun = rifle()
    gun["layer"] = 9
    gun["tag"] = "Metal"
    gun["components"] = gun["components"] + [{"type": "Body", "mass": 1.5, "drag": 0.1},
                                             {"type": "BoxCollider", "size": [0.07, 0.11, 0.85]}]
    parts.append(gun)
    return {"name": "DeadSoldier",
            "components": [{"type": "RemoveBody"}],
            "children": [{"name": "Model", "position": MODEL_OFFSET, "children": parts}]}


# --- clips ------------------------------------------------------------------------------------

def curve(path, prop, keys, interp="smooth"):
    return {"path": path, "property": prop, "interp": interp, "keys": keys}


def swing(path, amp, length, phase=1):
    return curve(path, "rotation", [[0, [0, 0, 0]], [length * 0.25, [amp * phase, 0, 0]], [length * 0.5, [0, 0, 0]],
                                    [length * 0.75, [-amp * phase, 0, 0]], [length, [0, 0, 0]]])


def hold(path, extra=(0, 0, 0)):
    r = HOLD[path]
    return curve(path, "rotation", [[0, [r[0] + extra[0], r[1] + extra[1], r[2] + extra[2]]]], "step")


def clip(name, length, wrap, curves):
    return {"name": name, "length": length, "wrap": wrap, "curves": curves}


def leg_clips():
    still = [curve("LegL", "rotation", [[0, [0, 0, 0]]], "step"), curve("LegR", "rotation", [[0, [0, 0, 0]]], "step")]
    fall = [curve("", "rotation", [[0, [0, 0, 0]], [0.25, [-20, 0, 0]], [0.7, [-88, 0, 0]]]),
            curve("LegL", "rotation", [[0, [0, 0, 0]], [0.7, [20, 0, 0]]]),
            curve("LegR", "rotation", [[0, [0, 0, 0]], [0.7, [-10, 0, 0]]])]
    return {
        "soldier_legs_idle.json": clip("idle", 1.0, "loop", still),
        "soldier_legs_walk.json": clip("walk", 1.1, "loop", [swing("LegL", 24, 1.1), swing("LegR", 24, 1.1, -1)]),
        "soldier_legs_run.json": clip("run", 0.62, "loop", [swing("LegL", 42, 0.62), swing("LegR", 42, 0.62, -1)]),
        "soldier_legs_death.json": clip("Death", 0.7, "clamp", fall),
    }


def arm_clips():
    aim = [hold("ArmL"), hold("ArmR"), curve("Rifle", "position", [[0, RIFLE_AT]], "step")]
    kick = [curve("ArmL", "rotation", [[0, [-80, 20, 0]], [0.08, [-86, 20, 0]], [0.5, HOLD["ArmL"]]]),
            curve("ArmR", "rotation", [[0, [-75, -10, 0]], [0.08, [-82, -10, 0]], [0.5, HOLD["ArmR"]]]),
            curve("Rifle", "position", [[0, RIFLE_AT], [0.06, [RIFLE_AT[0], RIFLE_AT[1] + 0.02, RIFLE_AT[2] - 0.07]],
                                        [0.5, RIFLE_AT]])]
    limp = [curve("ArmL", "rotation", [[0, HOLD["ArmL"]], [0.7, [-160, 0, -30]]]),
            curve("ArmR", "rotation", [[0, HOLD["ArmR"]], [0.7, [-150, 0, 30]]]),
            curve("Rifle", "position", [[0, RIFLE_AT], [0.5, [0.5, 1.0, 0.3]]])]
    return {
        "soldier_arms_idle.json": clip("idle", 1.0, "loop", aim),
        "soldier_arms_walk.json": clip("walk", 1.1, "loop", aim),
        "soldier_arms_run.json": clip("run", 0.62, "loop", aim),
        "soldier_arms_shoot.json": clip("shoot", 0.5, "once", kick),
        "soldier_arms_death.json": clip("Death", 0.7, "clamp", limp),
    }


# --- the living soldier -----------------------------------------------------------------------

def soldier_parts(heavy):
    parts = []
    for name, (pivot, _offset, _size, _colour, _mass) in PARTS.items():
        node = {"name": name, "layer": 13, "tag": "Flesh", "position": pivot, "children": part_children(name)}
        if name in HOLD:
            node["rotation"] = HOLD[name]
        parts.append(node)
    if heavy:
        # A plate carrier over the chest, so the heavy soldier reads apart at a glance.
        parts[1]["children"].append({"name": "Vest", "position": [0, 0.02, 0],
                                     "components": [box([0.52, 0.42, 0.32], [0.12, 0.13, 0.10, 1])]})
    gun = rifle()
    gun["layer"] = 13
    gun["children"].append({"name": "LaserOut", "position": [0, 0.02, 0.45]})
    gun["children"].append({"name": "MuzzleFlash", "position": [0, 0.02, 0.5],
                            "components": [{"type": "MeshRenderer", "mesh": {"sphere": 0.09}, "lit": False,
                                            "billboard": True, "color": [1.0, 0.8, 0.3, 1]}]})
    parts.append(gun)
    return parts


VARIANTS = {
    # file: (AI overrides, hit points, gun overrides, heavy)
    "enemy_guard.json": ({"doPatrol": False}, 100.0, {}, False),
    "enemy_patroller.json": ({"doPatrol": True, "walkSpeed": 1.6, "walkAnimSpeed": 1.4}, 100.0, {}, False),
    "enemy_heavy.json": ({"doPatrol": False, "runSpeed": 3.5, "walkSpeed": 0.8, "runAnimSpeed": 0.7,
                          "shotDuration": 0.4}, 250.0, {"burstShots": 3, "randomShots": 3, "damage": 8.0}, True),
}


def soldier(ai, hp, gun, heavy):
    legs = [f"anim/{n}" for n in leg_clips()]
    arms = [f"anim/{n}" for n in arm_clips()]
    ai_comp = {"type": "AI", "objectWithAnims": {"ref": "Model"}, "shootAngle": 8.0}
    ai_comp.update(ai)
    gun_comp = {"type": "NPCAttack", "laserBullet": {"template": "templates/enemy_tracer.json"},
                "laserOut": {"ref": "Model/Rifle/LaserOut"},
                "muzzleFlash": {"ref": "Model/Rifle/MuzzleFlash"}, "firesnd": "enemy_shot.wav", "inaccuracy": 0.6}
    gun_comp.update(gun)
    return {
        "name": "Soldier",
        "layer": 13,
        "tag": "Flesh",
        "components": [
            {"type": "CharacterMover", "radius": 0.4, "height": 2.0},
            {"type": "AudioSource", "playOnAwake": False, "spatial": True, "minDistance": 3, "maxDistance": 80},
            ai_comp,
            {"type": "CharacterDamage", "hitPoints": hp,
             "deadReplacement": {"template": "templates/enemy_dead_body.json"},
             "dieSound": "enemy_die.wav", "removeBody": True, "bodyStayTime": 20.0},
            gun_comp,
            {"type": "EnemyIndicator"},
            {"type": "MinimapMarker"},
        ],
        "children": [{
            "name": "Model",
            "position": MODEL_OFFSET,
            # Two clip players: the legs carry the walk and the fall, the arms the aim and the recoil.
            "components": [{"type": "ClipPlayer", "clips": legs, "playAutomatically": False},
                           {"type": "ClipPlayer", "clips": arms, "playAutomatically": False}],
            "children": soldier_parts(heavy),
        }],
    }


def tracer():
    return {"name": "EnemyTracer", "layer": 2,
            "components": [{"type": "LineRenderer", "color": [1.0, 0.85, 0.45, 0.9], "width": 0.025,
                            "points": [[0, 0, 0], [0, 0, 1]]}]}


def write(name, data):
    path = os.path.join(OUT, name)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    write("enemy_dead_body.json", dead_body())
    write("enemy_tracer.json", tracer())
    for name, (ai, hp, gun, heavy) in VARIANTS.items():
        write(name, soldier(ai, hp, gun, heavy))
    anim = os.path.join(HERE, "..", "assets", "anim")
    for name, data in {**leg_clips(), **arm_clips()}.items():
        with open(os.path.join(anim, name), "w") as f:
            json.dump(data, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
