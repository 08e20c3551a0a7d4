#!/usr/bin/env python3
"""Writes the enemy soldier templates (guard, patroller, heavy) and the dead body they turn into.

The living soldier and the dead body share one list of parts, so every node the pose copy looks
up by name exists on both sides. Run it after changing a part; it rewrites
assets/templates/enemy_*.json.

The soldier's origin is the centre of its walking capsule (2 units tall), so its feet are at
y = -1. Parts are direct children of the root: the dead body's limbs are separate physics bodies
held by joints, and a flat tree keeps each body's pose its own.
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
    "Pelvis": ([0, -0.05, 0], [0, 0, 0], [0.36, 0.22, 0.22], UNIFORM_DARK, 3.0),
    "Chest": ([0, 0.30, 0], [0, 0, 0], [0.46, 0.50, 0.26], UNIFORM, 4.0),
    "Head": ([0, 0.62, 0], [0, 0.11, 0], [0.20, 0.22, 0.22], SKIN, 1.0),
    "ArmL": ([-0.30, 0.50, 0], [0, -0.27, 0], [0.13, 0.56, 0.13], UNIFORM, 1.0),
    "ArmR": ([0.30, 0.50, 0], [0, -0.27, 0], [0.13, 0.56, 0.13], UNIFORM, 1.0),
    "LegL": ([-0.10, -0.12, 0], [0, -0.42, 0], [0.16, 0.84, 0.17], UNIFORM_DARK, 2.0),
    "LegR": ([0.10, -0.12, 0], [0, -0.42, 0], [0.16, 0.84, 0.17], UNIFORM_DARK, 2.0),
}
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
    return {"name": name, "position": [0.12, 0.28, 0.42],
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
            comps.append({"type": "ConeJoint", "connectedBody": {"ref": parent}, "anchor": anchor,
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
            "children": parts}


def write(name, data):
    path = os.path.join(OUT, name)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    write("enemy_dead_body.json", dead_body())


if __name__ == "__main__":
    main()
