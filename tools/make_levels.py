#!/usr/bin/env python3
"""Writes the ten missions: one template per level (assets/templates/levels/levelN.json), the
forest's height map, and the level list in assets/scenes/MainGame.json (the "Levels" roots, the
mission controller's `levels` and the player's starting heading per level).

Each level is a function below that lays out one place with the helpers at the top: geometry
from textured primitives, cover, enemies and their routes, light and fog, the intro camera.
World features come from the props' templates (assets/templates/world/) or are built here from
the volume components (ladders, ledges, water, hazards, lifts, platforms, loose crates).

The scene contract the mission controller relies on: a level root's children start with
"SpawnPoint" and the intro camera rig (whose first child is the camera), and hold "Enemies",
whose direct children are the level's enemies.

Usage: tools/make_levels.py   (writes under assets/)
"""
import json
import math
import os
import re
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(HERE, "..", "assets")

# Layers with fixed meanings: 10 blocks enemy sight, 19 blocks it too and holds breakables.
SOLID = 10
PROPS = 19
# What a patrol's waypoints must see past: layers 10 and 19.
ROUTE_MASK = (1 << SOLID) | (1 << PROPS)

# Each mission's music track and the loop of its place (LevelSoundscape). Three tracks, so that
# neighbouring missions differ: open ground gets the fire fight, streets and roofs the urban
# one, buildings, harbour and base the industrial one.
SOUNDSCAPES = {
    1: ("music_mission.wav", "ambience_wind.wav"),  # outpost
    2: ("music_mission_urban.wav", "ambience_city.wav"),  # village street
    3: ("music_mission_industrial.wav", "ambience_hum.wav"),  # warehouse
    4: ("music_mission_industrial.wav", "ambience_harbour.wav"),  # docks
    5: ("music_mission.wav", "ambience_crickets.wav"),  # forest
    6: ("music_mission_industrial.wav", "ambience_drone.wav"),  # bunker at night
    7: ("music_mission_urban.wav", "ambience_city.wav"),  # rooftops
    8: ("music_mission.wav", "ambience_wind.wav"),  # bridge over the gorge
    9: ("music_mission_urban.wav", "ambience_sand.wav"),  # mined field
    10: ("music_mission_industrial.wav", "ambience_night.wav"),  # air base at dusk
}


def rgba(r, g, b, a=1.0):
    return [round(r, 3), round(g, 3), round(b, 3), a]


# Packaged models that stand in for a primitive's look (PropModel): file, skin, and how the file
# faces (its long side turned onto the box's). The collider stays the box, so play is unchanged,
# and a build without the packaged art keeps the primitive.
MODELS = {
    "crate": ("models/crate.md2", "models/crate.png", {}),
    "container": ("models/container.md2", "models/container.jpg", {"turn": [0, 90, 0]}),
    "car": ("models/car.md2", "models/car.jpg", {"turn": [0, 90, 0]}),
    "wreck": ("models/wreck.md2", "models/wreck.png", {"turn": [0, 90, 0]}),
    "truck": ("models/truck.md2", "models/truck.png", {}),
    "tent": ("models/tent.md2", "models/tent.png", {"turn": [0, 90, 0]}),
}


# The packaged tree's trunk and crown, in file units: sizes and the crown's floor above the trunk's.
TRUNK_HEIGHT = 64.14
TRUNK_WIDTH = 85.0
CROWN_HEIGHT = 62.66
CROWN_WIDTH = 115.0
CROWN_FLOOR = 2.1


def tint_for(color, strength=0.35, light=1.0):
    """A tint for a packaged skin: a touch of the colour's hue over white, so the skin's own
    colours and detail still show (multiplying by the full colour blackens it)."""
    top = max(color[:3]) or 1.0
    return rgba(*[light * (1 - strength + strength * c / top) for c in color[:3]])


def dress(obj, kind, fit, color=None, **extra):
    """Adds the packaged model `kind`, scaled to fill `fit` (the object's collider)."""
    model, skin, opts = MODELS[kind]
    comp = {"type": "PropModel", "model": model, "skin": skin, "fit": list(fit)}
    comp.update(opts)
    if color:
        comp["color"] = list(color)
    comp.update(extra)
    obj["components"].append(comp)
    return obj


class Level:
    """One mission being laid out; `root()` turns it into the template's JSON."""

    def __init__(self, number, title):
        self.number = number
        self.title = title
        self.spawn = [0, 1, 0]
        self.heading = 0
        self.camera = ([0, 20, -20], [30, 0, 0])
        self.sun = None
        self.settings = None
        self.groups = {}  # child-group name -> list of objects
        self.enemies = []
        self.routes = {}
        self.extra = []  # objects directly under the root, after the groups
        self.objectives = []  # briefing texts, one shown at random
        self.gun = {}  # NPCAttack settings for every soldier of the level
        self.reinforcements = []  # soldiers outside the mission's count (called in by a radio)

    # ---- structure
    def add(self, group, obj):
        """Adds to a named group of the root, or straight under the root when `group` is None."""
        if group is None:
            self.extra.append(obj)
        else:
            self.groups.setdefault(group, []).append(obj)
        return obj

    def light(self, sun_rot, sun_color, sun_intensity, ambient, fog_color, fog_start, fog_end, zenith, horizon,
              ground=None, sky=True, extra=None):
        self.sun = {"name": "Sun", "rotation": sun_rot, "components": [
            {"type": "Light", "lightType": "directional", "color": sun_color, "intensity": sun_intensity}]}
        rs = {"type": "RenderSettings", "ambient": ambient, "sky": sky, "fog": True, "fogColor": fog_color,
              "fogStart": fog_start, "fogEnd": fog_end, "skyZenith": zenith, "skyHorizon": horizon}
        if ground:
            rs["groundColor"] = ground
        self.sun["components"].append(rs)
        if extra:
            self.sun["components"].extend(extra)

    # ---- geometry
    def box(self, group, name, pos, size, material=None, color=(0.6, 0.6, 0.6, 1), tag="Stone", layer=SOLID,
            rot=None, collide=True, tiling=None):
        mr = {"type": "MeshRenderer", "mesh": {"box": size}, "color": list(color)}
        if material:
            mr["material"] = material
        if tiling:
            mr["tiling"] = tiling
        o = {"name": name, "position": pos, "components": [mr]}
        if collide:
            o["components"].append({"type": "BoxCollider", "size": size})
            o["layer"] = layer
            o["tag"] = tag
        if rot:
            o["rotation"] = rot
        return self.add(group, o)

    def ground(self, size, material, color, tag="Dirt", y=0.0, center=(0, 0)):
        self.box("Geometry", "Ground", [center[0], y - 0.5, center[1]], [size[0], 1, size[1]], material, color, tag,
                 layer=0)

    def walls(self, half, height=4, material="concrete", color=rgba(0.45, 0.42, 0.36), tag="Stone"):
        hx, hz = half if isinstance(half, (list, tuple)) else (half, half)
        for i, (pos, size) in enumerate([([0, height / 2, hz], [2 * hx, height, 1]),
                                         ([0, height / 2, -hz], [2 * hx, height, 1]),
                                         ([hx, height / 2, 0], [1, height, 2 * hz]),
                                         ([-hx, height / 2, 0], [1, height, 2 * hz])]):
            self.box("Geometry", "Wall%d" % i, pos, size, material, color, tag)

    def patch(self, name, pos, size, material, color, y=0.02):
        """A flat strip on the ground (a road, a puddle of gravel): looks only."""
        mr = {"type": "MeshRenderer", "mesh": {"plane": size}, "material": material, "color": list(color)}
        if not material:
            del mr["material"]
        self.add("Dressing", {"name": name, "position": [pos[0], y, pos[1]], "components": [mr]})

    def deco(self, name, pos, mesh, color, material=None, rot=None, group="Dressing", lit=True):
        mr = {"type": "MeshRenderer", "mesh": mesh, "color": list(color)}
        if material:
            mr["material"] = material
        if not lit:
            mr["lit"] = False
        o = {"name": name, "position": pos, "components": [mr]}
        if rot:
            o["rotation"] = rot
        return self.add(group, o)

    def crate(self, name, x, z, size=2.0, y=0.0, yaw=0):
        o = self.box("Cover", name, [x, y + size / 2, z], [size, size, size], "crate", rgba(0.85, 0.8, 0.7),
                     "Wood", rot=[0, yaw, 0] if yaw else None)
        return dress(o, "crate", [size] * 3)

    def sandbags(self, name, x, z, length=4.0, yaw=0):
        return self.box("Cover", name, [x, 0.55, z], [length, 1.1, 0.9], "sand", rgba(0.62, 0.56, 0.42), "Dirt",
                        rot=[0, yaw, 0] if yaw else None)

    def container(self, name, x, z, yaw=0, color=rgba(0.55, 0.22, 0.16), y=0.0):
        o = self.box("Cover", name, [x, y + 1.3, z], [2.5, 2.6, 6.1], "metal", color, "Metal",
                     rot=[0, yaw, 0] if yaw else None)
        return dress(o, "container", [2.5, 2.6, 6.1], tint_for(color))

    def house(self, name, x, z, w, d, h, material="brick", color=rgba(0.8, 0.72, 0.62), roof=rgba(0.42, 0.2, 0.16),
              y=0.0):
        self.box("Buildings", name, [x, y + h / 2, z], [w, h, d], material, color, "Stone")
        self.deco(name + "Roof", [x, y + h + 0.25, z], {"box": [w + 0.6, 0.5, d + 0.6]}, roof, "wood",
                  group="Buildings")
        # Dark windows, a row per storey on the two long faces: looks only.
        storeys = max(1, int(h // 3))
        for s in range(storeys):
            wy = y + 1.7 + s * 3
            for k in range(max(1, int(w // 4))):
                wx = x - w / 2 + 2 + k * 4
                if wx > x + w / 2 - 1:
                    break
                for side in (-1, 1):
                    self.deco("%sWin%d_%d_%d" % (name, s, k, side), [wx, wy, z + side * (d / 2 + 0.03)],
                              {"box": [1.2, 1.3, 0.06]}, rgba(0.12, 0.14, 0.16), group="Buildings")

    def tree(self, name, x, z, h=7.0, y=0.0, tint=rgba(0.2, 0.34, 0.16)):
        trunk = h * 0.45
        o = self.box("Trees", name, [x, y + trunk / 2, z], [0.45, trunk, 0.45], "wood", rgba(0.4, 0.3, 0.22), "Wood")
        crown = self.deco(name + "Crown", [x, y + trunk + h * 0.28, z], {"cone": [h * 0.24, h * 0.62]}, tint,
                          "grass", group="Trees")
        self.deco(name + "Crown2", [x, y + trunk + h * 0.05, z], {"cone": [h * 0.3, h * 0.42]}, tint, "grass",
                  group="Trees")
        # The packaged tree is a trunk and a crown drawn at one scale, the trunk's height to h, and
        # slimmed across (the file's crown is nearly twice as wide as tall, which walls off a
        # wood). The crown's file floor stands 2.1 units above the trunk's.
        k = h / TRUNK_HEIGHT
        across = 0.65 * k
        turn = [0, (x * 53 + z * 29) % 360, 0]
        o["components"].append({"type": "PropModel", "model": "models/tree_trunk.md2", "skin": "models/tree_trunk.png",
                                "fit": [round(TRUNK_WIDTH * across, 3), round(h, 3), round(TRUNK_WIDTH * across, 3)],
                                "offset": [0, round(h / 2 - trunk / 2, 3), 0], "turn": turn})
        crown_h = CROWN_HEIGHT * k
        centre = y + CROWN_FLOOR * k + crown_h / 2
        crown["components"].append({
            "type": "PropModel", "model": "models/tree_crown.md2", "skin": "models/tree_crown.png", "cutout": 0.35,
            "color": tint_for(tint, 0.6, 0.6),
            "fit": [round(CROWN_WIDTH * across, 3), round(crown_h, 3), round(CROWN_WIDTH * across, 3)],
            "offset": [0, round(centre - (y + trunk + h * 0.28), 3), 0], "turn": turn,
            "covers": [{"ref": "Trees/%sCrown2" % name}]})

    def rock(self, name, x, z, r=1.5, y=0.0, color=rgba(0.5, 0.48, 0.45)):
        o = self.box("Cover", name, [x, y + r * 0.35, z], [r * 1.6, r * 0.9, r * 1.3], "concrete", color, "Stone",
                     rot=[0, (x * 37 + z * 11) % 90, 0])
        return o

    def lamp(self, name, x, z, h=6.0, y=0.0, color=rgba(1.0, 0.82, 0.55), rng=14.0, intensity=1.6):
        self.box("Lamps", name + "Post", [x, y + h / 2, z], [0.25, h, 0.25], "metal", rgba(0.3, 0.31, 0.33), "Metal")
        head = {"name": name, "position": [x, y + h - 0.2, z], "components": [
            {"type": "MeshRenderer", "mesh": {"box": [0.7, 0.2, 0.4]}, "color": list(color), "lit": False},
            {"type": "Light", "lightType": "point", "color": list(color), "intensity": intensity, "range": rng}]}
        beam = beam_cone(h, color)
        if beam:
            head["children"] = [beam]
        return self.add("Lamps", head)

    # ---- enemies and routes
    def enemy(self, kind, pos, yaw, route=None, name=None):
        name = name or "Enemy%d" % len(self.enemies)
        o = {"name": name, "template": "templates/enemy_%s.json" % kind, "position": pos, "rotation": [0, yaw, 0]}
        if route:
            o["overrides"] = [{"type": "AI", "firstWayPoint": {"ref": "Waypoints/Route%d_1" % route}}]
        if self.gun:
            # Bigger squads shoot a little wider, so a mission stays winnable as numbers rise.
            o.setdefault("overrides", []).append(dict({"type": "NPCAttack"}, **self.gun))
        self.enemies.append(o)
        return name

    def route(self, group, points):
        self.routes[group] = points

    # ---- world features (game/world/props, pickups and volumes)
    def prop(self, template, name, pos, group="Props", rot=None):
        o = {"name": name, "template": "templates/world/%s.json" % template, "position": pos}
        if rot:
            o["rotation"] = rot
        return self.add(group, o)

    def barrels(self, name, x, z, count=3, y=0.0):
        """Explosive barrels close enough that one blast sets off the next."""
        for i in range(count):
            a = i * 2.4
            self.prop("explosive_barrel", "%s%d" % (name, i), [round(x + 0.75 * math.cos(a), 2), y + 0.5,
                                                               round(z + 0.75 * math.sin(a), 2)])

    def volume(self, name, pos, size, comp, children=None):
        o = {"name": name, "position": pos,
             "components": [{"type": "BoxCollider", "size": size, "isTrigger": True}, comp]}
        if children:
            o["children"] = children
        return self.add("Volumes", o)

    def ladder(self, name, x, z, top, yaw=0, y=0.0):
        """A climbable ladder against a wall: rails and rungs, and the volume that climbs."""
        rungs = [{"name": "Rung%d" % i, "position": [0, round(0.3 + 0.4 * i, 2), 0], "components": [
            {"type": "MeshRenderer", "mesh": {"box": [1.1, 0.06, 0.06]}, "material": "metal",
             "color": rgba(0.55, 0.5, 0.3)}]} for i in range(int((top - 0.3) / 0.4) + 1)]
        rails = [{"name": "Rail%s" % side, "position": [dx, top / 2, 0], "components": [
            {"type": "MeshRenderer", "mesh": {"box": [0.08, top, 0.08]}, "material": "metal",
             "color": rgba(0.55, 0.5, 0.3)}]} for side, dx in (("L", -0.55), ("R", 0.55))]
        self.add("Dressing", {"name": name + "Model", "position": [x, y, z], "rotation": [0, yaw, 0],
                              "children": rails + rungs})
        self.add("Volumes", {"name": name, "position": [x, y + top / 2 + 0.5, z], "rotation": [0, yaw, 0],
                             "components": [{"type": "BoxCollider", "size": [1.4, top + 1, 1.2], "isTrigger": True},
                                            {"type": "Ladder"}]})

    def ledge_lift(self, name, pos, width, yaw=0):
        """Walking into a chest-high ledge lifts the player over it; beyond it, the lift re-arms."""
        rot = [0, yaw, 0] if yaw else None
        a = math.radians(yaw)
        fwd = (math.sin(a), math.cos(a))
        lift = {"name": name, "position": pos, "components": [
            {"type": "BoxCollider", "size": [width, 2, 0.8], "isTrigger": True}, {"type": "EdgeClimbTrigger"}]}
        rearm = {"name": name + "Rearm", "position": [round(pos[0] + fwd[0] * 3.4, 2), pos[1],
                                                      round(pos[2] + fwd[1] * 3.4, 2)],
                 "components": [{"type": "BoxCollider", "size": [width, 2, 2], "isTrigger": True},
                                {"type": "EdgeClimbTriggerActivate", "triggerToActivate": {"ref": "Volumes/" + name}}]}
        if rot:
            lift["rotation"] = rot
            rearm["rotation"] = rot
        self.add("Volumes", lift)
        self.add("Volumes", rearm)

    def death_floor(self, name, pos, size):
        self.volume(name, pos, size, {"type": "InstantDeathCollider"})

    def hazard(self, name, pos, size, damage, delay=1.0):
        self.volume(name, pos, size, {"type": "DamageZone", "damage": damage, "delay": delay})

    def elevator(self, name, x, z, bottom, top, size=3.0):
        """A lift between two heights; the volume under it crushes whoever is caught below."""
        self.add("Movers", {"name": name, "position": [x, top, z], "layer": 15, "tag": "Metal", "components": [
            {"type": "MeshRenderer", "mesh": {"box": [size, 0.4, size]}, "material": "metal",
             "color": rgba(0.62, 0.58, 0.3)},
            {"type": "BoxCollider", "size": [size, 0.4, size]},
            {"type": "MovingElevator", "pointB": {"ref": "Movers/%sBottom" % name}, "speed": 0.03}],
            "children": [{"name": "Crush", "position": [0, -0.5, 0], "components": [
                {"type": "BoxCollider", "size": [size - 0.4, 0.6, size - 0.4], "isTrigger": True},
                {"type": "ElevatorCrushCollider", "squishSnd": "squish.wav"}]}]})
        self.add("Movers", {"name": name + "Bottom", "position": [x, bottom, z]})

    def platform(self, name, a, b, size=(3, 0.3, 3), speed=0.02):
        """A platform sliding between two marks, carrying whoever stands on it."""
        self.add("Movers", {"name": name, "position": a, "layer": 15, "tag": "Metal", "components": [
            {"type": "MeshRenderer", "mesh": {"box": list(size)}, "material": "metal", "color": rgba(0.5, 0.5, 0.46)},
            {"type": "BoxCollider", "size": list(size)},
            {"type": "MovingPlatform", "pointA": {"ref": "Movers/%sNear" % name},
             "pointB": {"ref": "Movers/%sFar" % name}, "speed": speed}]})
        self.add("Movers", {"name": name + "Near", "position": a})
        self.add("Movers", {"name": name + "Far", "position": b})

    def water(self, name, pos, size, surface_size, tiling, **look):
        """A body of water to swim in: the volume (its top is the surface) and the rippled surface."""
        surface = water_surface_obj("Surface", [0, size[1] / 2, 0], surface_size, tiling, **look)
        self.volume(name, pos, size, {
            "type": "WaterZone", "underwaterSound": "underwater.wav", "underwaterFogEnabled": True,
            "underwaterFogColor": rgba(0.1, 0.26, 0.32), "underwaterLightColor": rgba(0.2, 0.34, 0.4),
            "underwaterLinearFogStart": 0, "underwaterLinearFogEnd": 12,
            "waterPlane": {"ref": "Volumes/%s/Surface" % name}, "waterPlaneRot": [0, 0, 0]}, [surface])

    def loose(self, name, pos, size=0.7, mass=2.0):
        """A light crate the player can drag and throw."""
        self.add("Loose", {"name": name, "position": pos, "layer": 9, "tag": "Wood", "components": [
            {"type": "MeshRenderer", "mesh": {"box": [size] * 3}, "material": "crate", "color": rgba(0.9, 0.85, 0.75)},
            {"type": "BoxCollider", "size": [size] * 3}, {"type": "Body", "mass": mass},
            {"type": "PropModel", "model": MODELS["crate"][0], "skin": MODELS["crate"][1], "fit": [size] * 3}]})

    def trigger_ambush(self, name, pos, size, names):
        """Enemies hidden until the player walks into the box."""
        self.extra.append({"name": name, "position": pos, "components": [
            {"type": "BoxCollider", "isTrigger": True, "size": size},
            {"type": "MonsterTrigger", "npcsToTrigger": [{"ref": "Enemies/" + n} for n in names]}]})

    def item_ambush(self, name, pos, names, size=(0.8, 1.0, 0.5), parent="Enemies"):
        """Enemies hidden until the player uses the object (a radio, a switch box)."""
        self.extra.append({"name": name, "position": pos, "tag": "Usable", "layer": SOLID, "components": [
            {"type": "MeshRenderer", "mesh": {"box": list(size)}, "material": "metal", "color": rgba(0.3, 0.36, 0.3)},
            {"type": "BoxCollider", "size": list(size)},
            {"type": "MonsterItemTrap", "npcsToTrigger": [{"ref": parent + "/" + n} for n in names]}]})

    # ---- output
    def root(self):
        cam_pos, cam_rot = self.camera
        children = [
            {"name": "SpawnPoint", "position": self.spawn},
            {"name": "IntroCameraRig", "position": cam_pos, "rotation": cam_rot,
             "children": [{"name": "IntroCamera", "components": [{"type": "Camera", "fieldOfView": 55, "depth": 1}]}]},
            {"name": "Enemies", "children": self.enemies},
        ]
        if self.routes:
            wps = []
            for g in sorted(self.routes):
                for i, p in enumerate(self.routes[g]):
                    wps.append({"name": "Route%d_%d" % (g, i + 1), "position": p, "components": [
                        {"type": "AutoWayPoint", "waypointGroup": g, "waypointNumber": i + 1,
                         "capsuleMask": ROUTE_MASK}]})
            children.append({"name": "Waypoints", "children": wps})
        if self.sun:
            children.append(self.sun)
        order = ["Geometry", "Buildings", "Cover", "Trees", "Lamps", "Dressing", "Volumes", "Movers", "Props", "Mines",
                 "Loose", "Features", "Pickups"]
        for g in order + sorted(set(self.groups) - set(order)):
            if g in self.groups:
                children.append({"name": g, "children": self.groups[g]})
        if self.reinforcements:
            children.append({"name": "Reinforcements", "children": self.reinforcements})
        children.extend(self.extra)
        comps = [{"type": "LevelSetup", "level": self.number, "objectives": self.objectives}]
        if self.number in SOUNDSCAPES:
            track, bed = SOUNDSCAPES[self.number]
            comps.append({"type": "LevelSoundscape", "music": track, "ambience": bed})
        return {"name": "Level%d" % self.number, "components": comps, "children": children}


def beam_cone(height, color):
    """The soft cone of light under a lamp, when the ambience component exists."""
    return {"name": "Beam", "position": [0, -0.1, 0], "components": [
        {"type": "LightBeam", "length": round(height - 0.3, 2), "topRadius": 0.25,
         "bottomRadius": round(height * 0.42, 2), "color": [color[0], color[1], color[2], 0.16]}]}


def water_surface_obj(name, pos, size, tiling, color=rgba(0.5, 0.72, 0.8, 0.8),
                      noise=(rgba(0.14, 0.3, 0.36), rgba(0.3, 0.5, 0.56))):
    """A see-through, rippled surface whose pattern drifts (ScrollingWater)."""
    return {"name": name, "position": pos, "tag": "Water", "components": [
        {"type": "MeshRenderer", "mesh": {"plane": size}, "color": color, "transparent": True,
         "tiling": tiling,
         "texture": {"noise": {"size": 64, "seed": 7, "a": noise[0], "b": noise[1]}}},
        {"type": "ScrollingWater", "speed": [0.12, 0.05]}]}


def light_strip(L, name, start, step, count, dim, bright, cycles=0.6):
    """A row of light panels with a band of light running along them (LightWall)."""
    for i in range(count):
        pos = [start[0] + step[0] * i, start[1], start[2] + step[1] * i]
        L.add("Lamps", {"name": "%s%d" % (name, i), "position": pos, "components": [
            {"type": "MeshRenderer", "mesh": {"box": [0.5, 0.12, 0.5]}, "color": dim, "lit": False},
            {"type": "LightWall", "dim": dim, "bright": bright, "cyclesPerSecond": cycles,
             "phase": round(i / count, 3), "sharpness": 3}]})


# What each pickup name in the levels is: its template and what is set on it. Weapon numbers are
# the rack's order: 1 rifle, 2 pistol, 3 SMG, 4 shotgun, 5 sniper rifle.
AMMO_TINT = {1: rgba(0.35, 0.42, 0.25), 2: rgba(0.3, 0.3, 0.34), 3: rgba(0.25, 0.3, 0.42), 4: rgba(0.55, 0.2, 0.15),
             5: rgba(0.45, 0.38, 0.2)}
PICKUPS = {
    "ammo_rifle": ("ammo_rifle", 1, 30), "ammo_pistol": ("ammo_rifle", 2, 24), "ammo_smg": ("ammo_rifle", 3, 64),
    "ammo_shotgun": ("ammo_rifle", 4, 12), "ammo_sniper": ("ammo_rifle", 5, 10),
    "health": ("health_kit", 0, 0), "food": ("food_ration", 0, 0), "water": ("water_bottle", 0, 0),
    "weapon_smg": ("weapon_smg", 3, 0), "weapon_shotgun": ("weapon_shotgun", 4, 0),
    "weapon_pistol": ("weapon_smg", 2, 0), "weapon_sniper": ("weapon_shotgun", 5, 0),
}


def pickups(L, items):
    """Pickups at (kind, name, position on the ground)."""
    for kind, name, pos in items:
        tpl, weapon, amount = PICKUPS[kind]
        o = {"name": name, "template": "templates/world/pickups/%s.json" % tpl,
             "position": [pos[0], round(pos[1] - 0.3 + 0.16, 2), pos[2]], "rotation": [0, (len(name) * 47) % 180, 0]}
        if kind.startswith("ammo_"):
            o["overrides"] = [{"type": "AmmoPickup", "weaponNumber": weapon, "ammoToAdd": amount},
                              {"type": "MeshRenderer", "color": AMMO_TINT[weapon]}]
        elif kind in ("weapon_pistol", "weapon_sniper"):
            o["overrides"] = [{"type": "WeaponPickup", "weaponNumber": weapon}]
        L.add("Pickups", o)


# ---------------------------------------------------------------- the ten missions


def level1():
    L = Level(1, "Outpost")
    L.objectives = ["Clear the outpost of every hostile before time runs out.",
                    "An enemy squad holds the desert outpost. Take it back."]
    L.spawn = [0, 1, -30]
    L.heading = 0
    L.camera = ([0, 14, -38], [25, 0, 0])
    L.light([50, -30, 0], rgba(1, 0.95, 0.85), 1.05, rgba(0.44, 0.42, 0.4), rgba(0.8, 0.76, 0.68), 18, 140,
            rgba(0.3, 0.5, 0.78), rgba(0.84, 0.8, 0.72), rgba(0.5, 0.44, 0.34))
    L.ground([80, 80], "sand", rgba(0.52, 0.47, 0.35))
    L.walls(40, material="concrete", color=rgba(0.55, 0.5, 0.42))
    # The crates the first patrols walk around (tests and the autopilot know these).
    L.box("Geometry", "Crate0", [-6, 1, 0], [2, 2, 2], "crate", rgba(0.85, 0.8, 0.7), "Wood")
    L.box("Geometry", "Crate1", [7, 1, 5], [3, 2, 2], "crate", rgba(0.85, 0.8, 0.7), "Wood")
    L.box("Geometry", "Crate2", [0, 0.75, 12], [6, 1.5, 1.5], "crate", rgba(0.85, 0.8, 0.7), "Wood")
    # The training course between the spawn point and the yard.
    L.extra.append({"name": "WalkMark", "position": [0, 0, -27]})
    L.box(None, "JumpBox", [0, 0.4, -20], [4, 0.8, 4], "crate", rgba(0.85, 0.8, 0.7), "Wood")
    L.box(None, "CrouchBeam", [0, 2.0, -14], [6, 0.8, 2], "metal", rgba(0.5, 0.5, 0.52), "Metal")
    L.box(None, "CrouchBeamPostL", [-3.3, 1.2, -14], [0.6, 2.4, 0.6], "metal", rgba(0.5, 0.5, 0.52), "Metal")
    L.box(None, "CrouchBeamPostR", [3.3, 1.2, -14], [0.6, 2.4, 0.6], "metal", rgba(0.5, 0.5, 0.52), "Metal")
    # Dressing along the walls, clear of the patrols' sight of the spawn point.
    for i, (x, z) in enumerate([(-36, -36), (36, -36), (36, 36)]):
        L.box("Buildings", "Tower%dLegs" % i, [x, 2.5, z], [2.6, 5, 2.6], "wood", rgba(0.55, 0.45, 0.33), "Wood")
        L.deco("Tower%dHut" % i, [x, 5.8, z], {"box": [3.4, 1.6, 3.4]}, rgba(0.5, 0.42, 0.3), "wood",
               group="Buildings")
        L.deco("Tower%dRoof" % i, [x, 6.9, z], {"box": [3.9, 0.25, 3.9]}, rgba(0.35, 0.3, 0.24), "metal",
               group="Buildings")
    L.house("Barracks", 28, -8, 6, 14, 3.5, "concrete", rgba(0.7, 0.66, 0.58), rgba(0.33, 0.35, 0.3))
    L.house("Store", -32, -14, 8, 6, 3.2, "brick", rgba(0.75, 0.62, 0.5), rgba(0.3, 0.3, 0.28))
    L.sandbags("Bags0", 22, -26, 5)
    L.sandbags("Bags1", -24, -28, 5, 90)
    L.sandbags("Bags2", 30, 18, 5, 90)
    L.container("Box0", 33, 8, 0, rgba(0.28, 0.38, 0.26))
    L.crate("Crate3", -34, -24, 1.6)
    L.crate("Crate4", -34, -26.2, 1.6, yaw=15)
    L.crate("Crate5", 26, 34, 2)
    L.patch("Road", (0, -8), [8, 64], "asphalt", rgba(0.6, 0.58, 0.55))
    L.patch("Yard", (-18, 20), [22, 18], "dirt", rgba(0.75, 0.68, 0.55))
    L.patch("Apron", (22, 20), [18, 16], "concrete", rgba(0.72, 0.7, 0.66))
    for i, (x, z, r) in enumerate([(-70, 40, 14), (60, 70, 20), (80, -30, 16), (-80, -60, 22), (10, 90, 18)]):
        L.deco("Dune%d" % i, [x, -r * 0.55, z], {"sphere": r}, rgba(0.62, 0.54, 0.4), "sand")
    # Enemies: two patrols, two guards and a heavy.
    L.enemy("patroller", [-30, 1, 30], 180, route=1)
    L.enemy("guard", [-14, 1, 18], 160)
    L.enemy("patroller", [-5, 1, 22], 90, route=2)
    L.enemy("guard", [-20, 1, 25], 160)
    L.enemy("heavy", [18, 1, 28], 200)
    L.route(1, [[-30, 1, 30], [-30, 1, 2], [-12, 1, -8]])
    L.route(2, [[-5, 1, 22], [14, 1, 22], [14, 1, 32]])
    # Ammunition by the barracks' west wall (inside it, nobody could reach it).
    pickups(L, [("ammo_rifle", "Ammo0", [23.6, 0.3, -2]), ("health", "Health0", [-30, 0.3, -10])])
    return L


def level2():
    L = Level(2, "Village street")
    L.objectives = ["Hostiles have taken the village. Clear the street house by house.",
                    "Move up the main street and leave no enemy standing."]
    L.spawn = [-35, 1, -35]
    L.heading = 40
    L.camera = ([-40, 18, -45], [28, 35, 0])
    L.light([42, 60, 0], rgba(1, 0.9, 0.76), 1.0, rgba(0.42, 0.44, 0.44), rgba(0.7, 0.76, 0.8), 16, 120,
            rgba(0.32, 0.52, 0.8), rgba(0.78, 0.82, 0.86), rgba(0.32, 0.36, 0.26))
    L.ground([100, 100], "grass", rgba(0.46, 0.52, 0.36))
    L.walls(50, 3, "brick", rgba(0.7, 0.6, 0.5))
    L.box("Geometry", "Crate0", [-15, 1, -15], [4, 2, 4], "crate", rgba(0.85, 0.8, 0.7), "Wood")
    L.box("Geometry", "Crate1", [10, 1.5, 0], [2, 3, 8], "wood", rgba(0.6, 0.5, 0.4), "Wood")
    L.box("Geometry", "Crate2", [25, 1, 12], [3, 2, 3], "crate", rgba(0.85, 0.8, 0.7), "Wood")
    L.box("Geometry", "Crate3", [-5, 1, 20], [8, 2, 1], "brick", rgba(0.72, 0.62, 0.52), "Stone")
    L.patch("Street", (0, 0), [12, 98], "asphalt", rgba(0.62, 0.6, 0.58))
    L.patch("Cross", (0, -2), [98, 10], "asphalt", rgba(0.62, 0.6, 0.58), 0.025)
    L.house("House0", -40, 10, 12, 12, 6, "brick", rgba(0.82, 0.7, 0.58))
    L.house("House1", 38, -35, 14, 10, 6.5, "concrete", rgba(0.86, 0.82, 0.72), rgba(0.32, 0.3, 0.3))
    L.house("House2", 38, 36, 12, 12, 5, "brick", rgba(0.78, 0.66, 0.6))
    L.house("House3", -38, 38, 12, 12, 6, "concrete", rgba(0.8, 0.76, 0.66), rgba(0.45, 0.22, 0.18))
    L.house("House4", 15, -38, 12, 8, 4.5, "brick", rgba(0.84, 0.72, 0.62))
    L.house("Church", -12, 42, 10, 8, 8, "concrete", rgba(0.88, 0.86, 0.8), rgba(0.3, 0.3, 0.32))
    dress(L.box("Cover", "Car0", [6, 0.75, -18], [2, 1.5, 4.4], "metal", rgba(0.2, 0.3, 0.45), "Metal"), "car",
          [2, 1.5, 4.4])
    dress(L.box("Cover", "Car1", [-7, 0.75, 32], [2, 1.5, 4.4], "metal", rgba(0.55, 0.15, 0.12), "Metal",
                rot=[0, 80, 0]), "car", [2, 1.5, 4.4])
    L.box("Cover", "Well", [22, 0.5, -10], [2.2, 1.0, 2.2], "brick", rgba(0.6, 0.55, 0.5))
    for i, (x, z) in enumerate([(-24, -42), (-28, -20), (28, 2), (44, 14), (-45, -10), (30, -20)]):
        L.tree("Tree%d" % i, x, z, 6 + (i % 3))
    for i in range(6):
        L.box("Cover", "Fence%d" % i, [-30 + i * 4.2, 0.5, -24], [4, 1.0, 0.15], "wood", rgba(0.6, 0.5, 0.38),
              "Wood")
    L.enemy("guard", [5, 1, 8], 225)
    L.enemy("patroller", [-10, 1, 10], 90, route=1)
    L.enemy("guard", [20, 1, 20], 225)
    L.enemy("guard", [30, 1, -10], 270)
    L.enemy("patroller", [-25, 1, 25], 180, route=2)
    L.enemy("heavy", [0, 1, 35], 180)
    L.route(1, [[-10, 1, 10], [12, 1, 10], [12, 1, 28]])
    L.route(2, [[-25, 1, 25], [-25, 1, 8], [-12, 1, 8]])
    for i, (x, z) in enumerate([(-16, -12), (-14, -12.2), (24, 15)]):
        L.prop("breakable_crate", "Breakable%d" % i, [x, 0.45, z])
    L.prop("hanging_apple", "Apple", [-28, 4.0, -19.2])
    pickups(L, [("ammo_rifle", "Ammo0", [-30, 0.3, -30]), ("weapon_pistol", "Pistol", [-26, 0.3, -32]),
                ("ammo_pistol", "Ammo1", [-24, 0.3, -32]), ("ammo_rifle", "Ammo2", [20, 0.3, -6]),
                ("food", "Food0", [-4, 0.3, -20])])
    return L


def level3():
    L = Level(3, "Warehouse")
    L.objectives = ["The warehouse is an enemy depot. Sweep the hall, and watch the back corners.",
                    "Clear the warehouse floor. More of them wait behind the racks."]
    L.spawn = [0, 1, -38]
    L.camera = ([0, 20, -44], [32, 0, 0])
    L.light([58, 20, 0], rgba(0.9, 0.92, 0.95), 0.75, rgba(0.46, 0.47, 0.5), rgba(0.6, 0.62, 0.65), 12, 100,
            rgba(0.42, 0.46, 0.52), rgba(0.66, 0.68, 0.7), rgba(0.34, 0.34, 0.34))
    L.ground([90, 90], "concrete", rgba(0.6, 0.6, 0.6))
    L.walls(45, 6, "metal", rgba(0.5, 0.54, 0.56), "Metal")
    L.box("Geometry", "Crate0", [-10, 1, -10], [2, 2, 6], "crate", rgba(0.85, 0.8, 0.7), "Wood")
    L.box("Geometry", "Crate1", [10, 1, -10], [2, 2, 6], "crate", rgba(0.85, 0.8, 0.7), "Wood")
    L.box("Geometry", "Crate2", [0, 1.5, 8], [10, 3, 1], "concrete", rgba(0.62, 0.6, 0.58))
    # Shelving along the side walls and a loading bay at the back.
    for side in (-1, 1):
        for k in range(4):
            x, z = side * 38, -28 + k * 14
            L.box("Cover", "Rack%d_%d" % (side, k), [x, 2.5, z], [3, 5, 9], "metal", rgba(0.35, 0.4, 0.55), "Metal")
            L.crate("Pallet%d_%d" % (side, k), x - side * 3.5, z + 2, 1.4)
    L.house("Office", -30, -36, 10, 8, 3.5, "concrete", rgba(0.72, 0.72, 0.7), rgba(0.3, 0.32, 0.34))
    L.box("Buildings", "Dock", [0, 0.6, 42], [30, 1.2, 5], "concrete", rgba(0.55, 0.55, 0.55))
    L.container("Box0", -20, 40, 90, rgba(0.2, 0.32, 0.5), 1.2)
    L.container("Box1", 18, 40, 90, rgba(0.55, 0.3, 0.15), 1.2)
    L.crate("Crate3", 14, -24, 2)
    L.crate("Crate4", -16, -22, 2, yaw=20)
    L.crate("Crate5", -16, -22, 1.2, 2, 35)
    L.patch("Line0", (0, -10), [0.3, 60], "concrete", rgba(0.9, 0.75, 0.2))
    L.patch("Line1", (-24, 0), [0.3, 80], "concrete", rgba(0.9, 0.75, 0.2))
    L.patch("Line2", (24, 0), [0.3, 80], "concrete", rgba(0.9, 0.75, 0.2))
    for i, x in enumerate((-30, -10, 10, 30)):
        L.lamp("Lamp%d" % i, x, -6, 8, intensity=1.0, rng=16)
    L.enemy("guard", [-20, 1, 0], 150)
    L.enemy("guard", [20, 1, 0], 210)
    L.enemy("patroller", [-8, 1, 18], 90, route=1)
    L.enemy("patroller", [8, 1, 26], 270, route=2)
    L.enemy("heavy", [0, 1, 30], 180)
    L.enemy("guard", [-30, 1, 30], 135)
    L.enemy("guard", [30, 1, 30], 225)
    L.route(1, [[-8, 1, 18], [8, 1, 18], [8, 1, 12]])
    L.route(2, [[8, 1, 26], [-12, 1, 26], [-12, 1, 12]])
    # Crossing the middle of the hall wakes the two at the back corners.
    L.trigger_ambush("Ambush", [0, 1.5, -2], [88, 3, 3], ["Enemy5", "Enemy6"])
    for i, (x, z) in enumerate([(-33, -18), (-33, -16.8), (33, 10), (33, 11.2), (-4, 30)]):
        L.prop("breakable_crate", "Breakable%d" % i, [x, 0.45, z])
    for i, (x, z) in enumerate([(4, -30), (5, -29), (4.5, -31.2)]):
        L.loose("Loose%d" % i, [x, 0.35, z])
    pickups(L, [("ammo_rifle", "Ammo0", [-12, 0.3, -30]), ("ammo_smg", "Ammo1", [12, 0.3, -30]),
                ("weapon_smg", "Smg", [0, 0.3, -32]), ("health", "Health0", [30, 0.3, -20])])
    return L


def level4():
    L = Level(4, "Docks")
    L.objectives = ["Secure the docks: clear the container stacks and the pier.",
                    "Smugglers with rifles hold the quay. Clear it before the ship leaves."]
    L.spawn = [-30, 1, -32]
    L.heading = 30
    L.camera = ([-38, 16, -42], [26, 35, 0])
    L.light([28, -55, 0], rgba(1, 0.82, 0.6), 1.0, rgba(0.4, 0.42, 0.48), rgba(0.72, 0.74, 0.8), 20, 150,
            rgba(0.26, 0.42, 0.7), rgba(0.86, 0.78, 0.7), rgba(0.3, 0.32, 0.34))
    # The quay runs from the warehouse front (z -40) to its edge at z 16; water beyond.
    # Pale concrete, so the quay reads in daylight and the water beyond stands out against it.
    L.box("Geometry", "Quay", [0, -0.5, -12], [90, 1, 56], "concrete", rgba(0.78, 0.76, 0.72), "Stone", layer=0)
    L.box("Geometry", "QuayEdge", [0, -1.5, 16.2], [90, 3, 0.6], "concrete", rgba(0.5, 0.5, 0.5))
    L.box("Geometry", "Seabed", [0, -4.5, 45], [90, 1, 58], "sand", rgba(0.3, 0.32, 0.28), "Dirt", layer=0)
    L.box("Geometry", "Slipway", [-36, -2.0, 22], [8, 0.5, 14], "concrete", rgba(0.5, 0.5, 0.48), "Stone",
          rot=[-17, 0, 0])
    # A clear harbour blue, brighter than the default pool, to read from the quay at a low angle.
    L.water("Harbour", [0, -2.45, 45], [90, 3.1, 58], [96, 64], [20, 13], color=rgba(0.3, 0.62, 0.78, 0.9),
            noise=(rgba(0.18, 0.42, 0.56), rgba(0.5, 0.74, 0.84)))
    # Painted safety lines along the edge and down the lanes between the stacks: looks only.
    L.patch("EdgeLine", (8, 14.2), [72, 0.35], None, rgba(0.92, 0.74, 0.12), y=0.015)
    for i, x in enumerate((-32, -4, 14, 32)):
        L.patch("LaneLine%d" % i, (x, -12), [0.25, 44], None, rgba(0.9, 0.86, 0.7), y=0.015)
    L.walls((45, 74), 3, "concrete", rgba(0.5, 0.5, 0.5))
    L.groups["Geometry"] = [o for o in L.groups["Geometry"] if o["name"] != "Wall1"]
    L.box("Geometry", "WarehouseFront", [0, 5, -40.5], [90, 10, 1], "brick", rgba(0.66, 0.5, 0.42))
    # Railings along the quay edge, with a gap at the slipway.
    for i, x in enumerate(range(-28, 44, 8)):
        L.box("Cover", "Rail%d" % i, [x, 0.55, 15.6], [7.6, 1.1, 0.15], "metal", rgba(0.62, 0.56, 0.2), "Metal")
    # A wooden pier out over the water.
    L.box("Geometry", "Pier", [18, -0.2, 30], [5, 0.4, 28], "wood", rgba(0.55, 0.45, 0.33), "Wood", layer=0)
    for i, z in enumerate((20, 28, 36, 44)):
        for side in (-1, 1):
            L.deco("Pile%d_%d" % (i, side), [18 + side * 2.3, -2.4, z], {"cylinder": [0.25, 4.4]},
                   rgba(0.35, 0.28, 0.2), "wood")
    # Container stacks: the cover of the quay.
    colors = [rgba(0.55, 0.22, 0.16), rgba(0.2, 0.32, 0.5), rgba(0.28, 0.42, 0.26), rgba(0.7, 0.55, 0.2)]
    stacks = [(-18, -18, 0), (-12, -4, 90), (0, -22, 0), (8, -6, 0), (20, -20, 90), (28, 2, 0), (-26, 4, 90),
              (36, -28, 0)]
    for i, (x, z, yaw) in enumerate(stacks):
        L.container("Box%d" % i, x, z, yaw, colors[i % 4])
        if i % 3 == 0:
            L.container("Box%dTop" % i, x, z, yaw, colors[(i + 1) % 4], 2.6)
    L.box("Buildings", "CraneLegA", [4, 7, 10], [1, 14, 1], "metal", rgba(0.8, 0.6, 0.15), "Metal")
    L.box("Buildings", "CraneLegB", [4, 7, 3], [1, 14, 1], "metal", rgba(0.8, 0.6, 0.15), "Metal")
    L.deco("CraneBoom", [4, 14.5, 14], {"box": [1.2, 1.2, 26]}, rgba(0.8, 0.6, 0.15), "metal", group="Buildings")
    L.box("Buildings", "Ship", [-8, 1.5, 42], [14, 6, 30], "metal", rgba(0.46, 0.16, 0.13), "Metal", layer=SOLID)
    L.deco("ShipBridge", [-8, 6.5, 50], {"box": [9, 4, 6]}, rgba(0.85, 0.85, 0.82), "metal", group="Buildings")
    for i in range(4):
        L.box("Cover", "Bollard%d" % i, [-20 + i * 14, 0.4, 14.6], [0.5, 0.8, 0.5], "metal",
              rgba(0.2, 0.2, 0.22), "Metal")
    for i, x in enumerate((-30, -6, 18, 38)):
        L.lamp("Lamp%d" % i, x, 12, 7, intensity=0.6)
    # A lorry waiting at the warehouse front and crates stacked in its corner, out of the fights.
    dress(L.box("Cover", "Lorry", [30, 1.5, -37], [2.6, 3, 8], "metal", rgba(0.3, 0.34, 0.26), "Metal",
                rot=[0, 90, 0]), "truck", [2.6, 3, 8])
    for i, (x, z, yaw) in enumerate([(-42, -37, 0), (-42, -34.6, 12), (-39.6, -37.4, 5)]):
        L.crate("Stack%d" % i, x, z, 2.0, yaw=yaw)
    L.crate("Stack3", -42, -37, 1.6, 2.0, 20)
    L.enemy("patroller", [-6, 1, 8], 90, route=1)
    L.enemy("guard", [14, 1, -12], 220)
    L.enemy("guard", [30, 1, 10], 200)
    L.enemy("patroller", [24, 1, -32], 270, route=2)
    L.enemy("heavy", [18, 1, 30], 180)
    L.enemy("guard", [38, 1, -14], 250)
    L.enemy("guard", [-20, 1, 10], 150)
    L.route(1, [[-6, 1, 8], [22, 1, 10], [22, 1, 4]])
    L.route(2, [[24, 1, -32], [-6, 1, -32], [-6, 1, -30]])
    # Walking past the middle stacks wakes the one on the pier.
    L.trigger_ambush("Ambush", [4, 1.5, -12], [4, 3, 56], ["Enemy4"])
    L.barrels("Barrels", 12, -14)
    L.barrels("BarrelsQuay", -20, 10, 2)
    pickups(L, [("ammo_rifle", "Ammo0", [-24, 0.3, -34]), ("ammo_shotgun", "Ammo1", [-4, 0.3, -14]),
                ("weapon_shotgun", "Shotgun", [-16, 0.3, -30]), ("health", "Health0", [30, 0.3, -20]),
                ("ammo_rifle", "Ammo2", [-14, 0.3, -12]), ("ammo_rifle", "Ammo3", [2, 0.3, -16])])
    return L


FOREST_RES = 33
FOREST_SIZE = (110.0, 7.0, 110.0)


def forest_height(x, z):
    """The forest floor, 0..1, at a point of the grid (x, z in 0..size)."""
    u, v = x / FOREST_SIZE[0], z / FOREST_SIZE[2]
    h = 0.42 + 0.22 * math.sin(u * 5.1 + 0.7) * math.cos(v * 4.3 - 0.4) + 0.14 * math.sin(u * 11.0 + v * 7.0)
    h += 0.12 * math.cos(u * 2.0 - v * 3.1)
    # A flatter clearing around the spawn point and the camp.
    for cx, cz, r in ((0.5, 0.12, 0.14), (0.52, 0.72, 0.16)):
        d = math.hypot(u - cx, v - cz) / r
        if d < 1:
            h = h * d + 0.4 * (1 - d)
    return max(0.0, min(1.0, h))


FOREST_ORIGIN = (-55.0, -55.0)


def forest_y(wx, wz):
    """Ground height under a world point of level 5."""
    gx = (wx - FOREST_ORIGIN[0]) / FOREST_SIZE[0] * (FOREST_RES - 1)
    gz = (wz - FOREST_ORIGIN[1]) / FOREST_SIZE[2] * (FOREST_RES - 1)
    x0, z0 = int(max(0, min(FOREST_RES - 2, gx))), int(max(0, min(FOREST_RES - 2, gz)))
    fx, fz = gx - x0, gz - z0
    s = FOREST_SIZE[0] / (FOREST_RES - 1)

    def at(i, j):
        return forest_height(i * s, j * s)

    h = (at(x0, z0) * (1 - fx) * (1 - fz) + at(x0 + 1, z0) * fx * (1 - fz) + at(x0, z0 + 1) * (1 - fx) * fz +
         at(x0 + 1, z0 + 1) * fx * fz)
    return h * FOREST_SIZE[1]


def write_png16(path, w, h, samples):
    """A 16-bit grey PNG: the forest's height map, read by the terrain mesh."""
    raw = b"".join(b"\x00" + b"".join(struct.pack(">H", samples[r * w + c]) for c in range(w)) for r in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 16, 0, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def level5():
    L = Level(5, "Forest")
    L.objectives = ["Find the enemy camp in the forest and clear it.",
                    "The woods hide a patrol and their camp up the slope. Take them all."]
    s = FOREST_SIZE[0] / (FOREST_RES - 1)
    heights = [round(forest_height(x * s, z * s), 4) for z in range(FOREST_RES) for x in range(FOREST_RES)]
    os.makedirs(os.path.join(ASSETS, "textures"), exist_ok=True)
    write_png16(os.path.join(ASSETS, "textures", "forest_heights.png"), FOREST_RES, FOREST_RES,
                [int(h * 65535) for h in heights])

    def y(x, z, up=1.0):
        return round(forest_y(x, z) + up, 2)

    L.spawn = [0, y(0, -40, 1.2), -40]
    L.camera = ([0, 22, -52], [30, 0, 0])
    L.light([40, 130, 0], rgba(0.98, 1.0, 0.86), 0.95, rgba(0.4, 0.45, 0.4), rgba(0.56, 0.64, 0.56), 10, 95,
            rgba(0.36, 0.52, 0.66), rgba(0.7, 0.76, 0.7), rgba(0.26, 0.3, 0.2))
    L.add("Geometry", {"name": "Ground", "position": [FOREST_ORIGIN[0], 0, FOREST_ORIGIN[1]], "tag": "Dirt",
                       "components": [
                           {"type": "MeshRenderer", "material": "grass", "color": rgba(0.5, 0.56, 0.38),
                            "mesh": {"terrain": {"size": list(FOREST_SIZE), "heights": "textures/forest_heights.png"}}},
                           {"type": "TerrainCollider", "resolution": FOREST_RES, "size": list(FOREST_SIZE),
                            "heights": heights}]})
    # The wood's edge: a ring of trees and rocks just inside invisible walls.
    for i, (pos, size) in enumerate([([0, 6, 54], [110, 12, 1]), ([0, 6, -54], [110, 12, 1]),
                                     ([54, 6, 0], [1, 12, 110]), ([-54, 6, 0], [1, 12, 110])]):
        L.add("Geometry", {"name": "Edge%d" % i, "position": pos, "layer": SOLID, "tag": "Wood",
                           "components": [{"type": "BoxCollider", "size": size}]})
    k = 0
    for i in range(44):
        a = i / 44 * 2 * math.pi
        r = 49 + 3 * math.sin(i * 2.3)
        x, z = round(r * math.cos(a), 1), round(r * math.sin(a), 1)
        L.tree("Edge%d" % k, x, z, 9 + (i % 4), forest_y(x, z) - 0.2, rgba(0.16, 0.3 + (i % 3) * 0.03, 0.14))
        k += 1
    inner = [(-20, -30), (14, -28), (-30, -10), (26, -12), (-8, -16), (6, 0), (-24, 10), (32, 8), (-12, 22),
             (20, 22), (-36, 30), (36, 32), (0, 38), (-4, -30), (18, -4), (-16, 0), (10, 14), (-28, -34), (28, -36),
             (40, -2), (-40, -24), (-6, 12)]
    for i, (x, z) in enumerate(inner):
        L.tree("Tree%d" % i, x, z, 7 + (i % 3) * 1.5, forest_y(x, z) - 0.2,
               rgba(0.18 + (i % 2) * 0.04, 0.32 + (i % 4) * 0.03, 0.15))
    for i, (x, z) in enumerate([(-10, -24), (4, -20), (20, 6), (-18, 14), (8, 26), (-30, 20), (30, -24)]):
        L.rock("Rock%d" % i, x, z, 1.4 + (i % 3) * 0.4, forest_y(x, z) - 0.3)
    # The camp in the clearing up the slope.
    cx, cz = 2, 24
    for i, (dx, dz) in enumerate([(-6, 0), (6, 2)]):
        dress(L.box("Buildings", "Tent%d" % i, [cx + dx, y(cx + dx, cz + dz, 1.1), cz + dz], [4, 2.2, 5], "wood",
                    rgba(0.36, 0.4, 0.26), "Wood", rot=[0, 0, 0]), "tent", [4, 2.2, 5])
    L.box("Cover", "Logs", [cx, y(cx, cz - 6, 0.4), cz - 6], [5, 0.8, 0.8], "wood", rgba(0.45, 0.33, 0.22), "Wood")
    L.crate("Crate0", cx + 2, cz + 8, 1.4, forest_y(cx + 2, cz + 8))
    L.crate("Crate1", cx + 3.6, cz + 8, 1.4, forest_y(cx + 3.6, cz + 8), 25)
    L.enemy("patroller", [-14, y(-14, 4), 4], 90, route=1)
    L.enemy("guard", [cx - 3, y(cx - 3, cz - 3), cz - 3], 180)
    L.enemy("guard", [cx + 4, y(cx + 4, cz - 2), cz - 2], 190)
    L.enemy("patroller", [22, y(22, -6), -6], 0, route=2)
    L.enemy("heavy", [cx, y(cx, cz + 4), cz + 4], 180)
    L.enemy("guard", [-34, y(-34, 0), 0], 120)
    L.enemy("guard", [30, y(30, 28), 28], 200)
    L.route(1, [[-14, y(-14, 4), 4], [-2, y(-2, 6), 6], [-2, y(-2, -8), -8]])
    L.route(2, [[22, y(22, -6), -6], [22, y(22, 12), 12], [12, y(12, 12), 12]])
    L.trigger_ambush("Ambush", [0, 5, -20], [106, 16, 3], ["Enemy5"])
    L.prop("hanging_apple", "Apple", [6, round(forest_y(6, 0) + 4.6, 2), -0.7])
    pickups(L, [("ammo_rifle", "Ammo0", [-6, y(-6, -36, 0.3), -36]), ("health", "Health0", [24, y(24, -20, 0.3), -20]),
                ("ammo_rifle", "Ammo1", [-22, y(-22, 0, 0.3), 0]), ("ammo_rifle", "Ammo2", [8, y(8, -14, 0.3), -14]),
                ("water", "Water0", [4, y(4, -38, 0.3), -38]), ("food", "Food0", [cx + 1, y(cx + 1, cz - 8, 0.3), cz - 8])])
    return L


def level6():
    L = Level(6, "Bunker")
    L.gun = {"inaccuracy": 0.9, "damage": 7}
    L.objectives = ["Take the bunker. Gunners on the roof cover the yard: use the trenches.",
                    "Night raid: clear the bunker, the roof and the watchtower."]
    L.spawn = [0, 1, -34]
    L.camera = ([-20, 18, -44], [32, 25, 0])
    L.light([25, 70, 0], rgba(0.62, 0.7, 0.95), 0.45, rgba(0.26, 0.28, 0.34), rgba(0.12, 0.14, 0.2), 12, 80,
            rgba(0.04, 0.06, 0.14), rgba(0.16, 0.18, 0.26), rgba(0.1, 0.1, 0.1))
    L.ground([80, 80], "dirt", rgba(0.46, 0.44, 0.4))
    L.walls(40, 5, "concrete", rgba(0.46, 0.46, 0.44))
    # The bunker: a concrete block with a roof you reach by the ladders; gun slits face south.
    L.box("Buildings", "BunkerBack", [0, 2.5, 18], [30, 5, 1.5], "concrete", rgba(0.55, 0.55, 0.52))
    L.box("Buildings", "BunkerWest", [-14.25, 2.5, 10], [1.5, 5, 15], "concrete", rgba(0.55, 0.55, 0.52))
    L.box("Buildings", "BunkerEast", [14.25, 2.5, 10], [1.5, 5, 15], "concrete", rgba(0.55, 0.55, 0.52))
    L.box("Buildings", "BunkerFrontL", [-9, 2.5, 3.25], [9, 5, 1.5], "concrete", rgba(0.55, 0.55, 0.52))
    L.box("Buildings", "BunkerFrontR", [9, 2.5, 3.25], [9, 5, 1.5], "concrete", rgba(0.55, 0.55, 0.52))
    L.box("Buildings", "BunkerLintel", [0, 4.4, 3.25], [9, 1.2, 1.5], "concrete", rgba(0.55, 0.55, 0.52))
    L.box("Buildings", "BunkerRoof", [0, 5.3, 10.6], [30, 0.6, 16.3], "concrete", rgba(0.5, 0.5, 0.48))
    for i, x in enumerate((-14.5, -5, 5, 14.5)):
        L.box("Buildings", "Parapet%d" % i, [x, 6.1, 3.0], [3.5 if abs(x) > 10 else 6, 1.0, 0.6], "concrete",
              rgba(0.5, 0.5, 0.48))
    L.box("Cover", "InnerWall", [0, 1.5, 12], [14, 3, 1], "concrete", rgba(0.45, 0.45, 0.44))
    L.crate("Crate0", -10, 14, 1.6)
    L.crate("Crate1", 10, 8, 1.6, yaw=20)
    # Trenches of sandbags in front.
    for i, (x, z, yaw) in enumerate([(-16, -10, 0), (-4, -14, 0), (10, -10, 0), (22, -4, 90), (-24, -2, 90),
                                     (4, -24, 0), (-12, -26, 0)]):
        L.sandbags("Bags%d" % i, x, z, 5, yaw)
    L.box("Cover", "Barrier0", [18, 0.6, -20], [0.5, 1.2, 5], "concrete", rgba(0.7, 0.7, 0.66))
    L.box("Cover", "Barrier1", [-20, 0.6, -16], [0.5, 1.2, 5], "concrete", rgba(0.7, 0.7, 0.66))
    # Watchtower with a ladder on the west side.
    L.box("Buildings", "TowerDeck", [-28, 4.2, 20], [5, 0.4, 5], "wood", rgba(0.5, 0.4, 0.3), "Wood")
    for i, (dx, dz) in enumerate([(-2.2, -2.2), (2.2, -2.2), (-2.2, 2.2), (2.2, 2.2)]):
        L.box("Buildings", "TowerLeg%d" % i, [-28 + dx, 2, 20 + dz], [0.3, 4, 0.3], "wood", rgba(0.45, 0.35, 0.25),
              "Wood")
    # Ladders up the bunker's sides and the tower; a ramp for enemies and for players who prefer it.
    L.ladder("LadderEast", 15.3, 8, 6.0, 90)
    L.ladder("LadderWest", -15.3, 12, 6.0, 270)
    L.ladder("LadderTower", -28, 17.2, 4.8, 180)
    # A loading platform a hand higher than the yard: walking at it lifts the player on.
    L.box("Geometry", "Platform", [-24, 0.75, -20], [8, 1.5, 5], "concrete", rgba(0.55, 0.54, 0.5))
    L.ledge_lift("LedgeLift", [-24, 1.0, -22.9], 8)
    L.add("Features", {"name": "ShotgunRack", "template": "templates/world/pickups/weapon_spawn_shotgun.json",
                       "position": [-24, 1.6, -20]})
    for i, (x, z) in enumerate([(-18, -30), (18, -30), (-30, 0), (30, 0), (0, 0), (-20, 24), (22, 24)]):
        L.lamp("Lamp%d" % i, x, z, 6, color=rgba(1.0, 0.86, 0.6), rng=16, intensity=1.8)
    L.enemy("guard", [-8, 1, -1], 180)
    L.enemy("guard", [8, 1, -1], 180)
    L.enemy("patroller", [-12, 1, -6], 90, route=1)
    L.enemy("guard", [0, 1, 10], 180)
    L.enemy("heavy", [2, 1, 8], 180)  # in line with the doorway: it comes straight out
    L.enemy("guard", [-24, 1, 16], 150)
    L.enemy("patroller", [26, 1, -14], 270, route=2)
    L.route(1, [[-12, 1, -6], [12, 1, -6], [12, 1, -2]])
    L.route(2, [[26, 1, -14], [26, 1, -4], [32, 1, -4]])
    # Leaving the trench line wakes the two inside; they come out through the doorway.
    L.trigger_ambush("Ambush", [0, 1.5, -24], [78, 3, 3], ["Enemy3", "Enemy4"])
    pickups(L, [("ammo_rifle", "Ammo0", [-6, 0.3, -30]), ("ammo_rifle", "Ammo1", [16, 0.3, -14]),
                ("health", "Health0", [-22, 0.3, -6]), ("ammo_shotgun", "Ammo2", [-21, 1.8, -20]),
                ("ammo_rifle", "Ammo3", [0, 0.3, -12]), ("ammo_rifle", "Ammo4", [-4, 5.9, 8])])
    return L


def level7():
    L = Level(7, "Rooftops")
    L.gun = {"inaccuracy": 0.9, "damage": 7}
    L.objectives = ["Clear the rooftops. One wrong step is a long way down.",
                    "Snipers hold the roofs. Cross the planks and take them out."]
    R = 12.0  # the roofs' height; the east block stands 3 m higher
    L.spawn = [-24, R + 1.4, -24]
    L.heading = 45
    L.camera = ([-38, R + 14, -38], [28, 45, 0])
    L.light([55, -120, 0], rgba(1, 0.97, 0.9), 1.1, rgba(0.46, 0.48, 0.52), rgba(0.74, 0.8, 0.88), 30, 180,
            rgba(0.22, 0.44, 0.82), rgba(0.8, 0.86, 0.92), rgba(0.4, 0.4, 0.4))
    L.ground([160, 160], "asphalt", rgba(0.5, 0.5, 0.5), "Stone")
    # Roofs: (name, x0, x1, z0, z1, height, parapet gaps per side as (from, to) along the side).
    roofs = [("RoofA", -30, -10, -30, -10, R, {"E": [(-21.5, -18.5)], "N": [(-21.5, -18.5)]}),
             ("RoofB", -6, 18, -30, -10, R, {"W": [(-21.5, -18.5)], "N": [(10, 14)]}),
             ("RoofC", -30, -10, -4, 20, R, {"S": [(-21.5, -18.5)], "E": [(4.5, 7.5)]}),
             ("RoofD", -4, 20, -6, 14, R + 3, {"S": [(10, 14)], "W": [(4.5, 7.5)]})]
    for name, x0, x1, z0, z1, h, gaps in roofs:
        cx, cz, w, d = (x0 + x1) / 2, (z0 + z1) / 2, x1 - x0, z1 - z0
        L.box("Buildings", name + "Block", [cx, h / 2, cz], [w, h, d], "concrete", rgba(0.66, 0.62, 0.58))
        L.box("Geometry", name, [cx, h + 0.15, cz], [w + 0.4, 0.3, d + 0.4], "concrete", rgba(0.52, 0.52, 0.5))
        sides = {"W": (x0, z0, z1, "z"), "E": (x1, z0, z1, "z"), "S": (z0, x0, x1, "x"), "N": (z1, x0, x1, "x")}
        for side, (at, lo, hi, along) in sides.items():
            cuts = sorted(gaps.get(side, []))
            spans, cur = [], lo
            for g0, g1 in cuts:
                spans.append((cur, g0))
                cur = g1
            spans.append((cur, hi))
            for k, (u0, u1) in enumerate(spans):
                if u1 - u0 < 0.2:
                    continue
                mid, ln = (u0 + u1) / 2, u1 - u0
                pos = [at, h + 0.8, mid] if along == "z" else [mid, h + 0.8, at]
                size = [0.4, 1.0, ln] if along == "z" else [ln, 1.0, 0.4]
                L.box("Cover", "%sPar%s%d" % (name, side, k), pos, size, "brick", rgba(0.7, 0.56, 0.46))
    # Planks across the gaps, a ramp up to the high block, and the lift from the south roof.
    L.box("Geometry", "PlankAB", [-8, R + 0.4, -20], [5.2, 0.25, 2.4], "wood", rgba(0.55, 0.44, 0.3), "Wood")
    L.box("Geometry", "PlankAC", [-20, R + 0.4, -7], [2.4, 0.25, 7.2], "wood", rgba(0.55, 0.44, 0.3), "Wood")
    L.box("Geometry", "RampCD", [-7, R + 1.8, 6], [6.9, 0.3, 2.6], "metal", rgba(0.45, 0.46, 0.48), "Metal",
          rot=[0, 0, 26.5])
    L.elevator("Lift", 12, -8, R + 0.1, R + 3.1, 3.8)
    # Roof clutter: vents, water tanks, air units.
    clutter = [(-26, -16, 2, 1.2, 2), (-16, -27, 3, 1.6, 1.4), (4, -26, 2.4, 2, 2.4), (12, -16, 1.4, 1, 3),
               (-26, 14, 3, 1.4, 2), (-14, 2, 1.6, 1.8, 1.6), (2, 2, 2, 1.4, 4), (16, 8, 2.4, 2.4, 2.4)]
    for i, (x, z, w, h, d) in enumerate(clutter):
        base = R + 3 if z > -6 and x > -4 else R
        L.box("Cover", "Unit%d" % i, [x, base + 0.3 + h / 2, z], [w, h, d], "metal", rgba(0.6, 0.62, 0.64), "Metal")
    L.deco("Tank", [-22, R + 2.6, 16], {"cylinder": [1.4, 2.6]}, rgba(0.5, 0.42, 0.34), "wood")
    # The city around: blocks of other heights, out of reach.
    k = 0
    for gx in range(-4, 5):
        for gz in range(-4, 5):
            if abs(gx) <= 1 and abs(gz) <= 1:
                continue
            h = 8 + ((gx * 7 + gz * 13) % 5) * 5
            x, z = gx * 22, gz * 22
            L.deco("City%d" % k, [x, h / 2, z], {"box": [16, h, 16]},
                   [rgba(0.7, 0.66, 0.6), rgba(0.6, 0.6, 0.64), rgba(0.74, 0.6, 0.5)][k % 3],
                   ["concrete", "brick", "concrete"][k % 3])
            k += 1
    # Falling to the street is death.
    L.death_floor("Street", [0, 1.5, 0], [220, 3, 220])
    L.enemy("guard", [12, R + 1.3, -27], 0)
    L.enemy("patroller", [0, R + 1.3, -14], 90, route=1)
    L.enemy("guard", [-24, R + 1.3, 16], 200)
    L.enemy("guard", [-22, R + 1.3, 0], 160)
    L.enemy("heavy", [8, R + 1.3, -24], 240)
    L.enemy("patroller", [-14, R + 1.3, 10], 90, route=2)
    L.enemy("guard", [2, R + 1.3, -26], 20)
    L.enemy("guard", [-14, R + 1.3, 16], 180)
    L.route(1, [[0, R + 1.3, -14], [14, R + 1.3, -13], [14, R + 1.3, -24]])
    L.route(2, [[-14, R + 1.3, 10], [-26, R + 1.3, 8], [-26, R + 1.3, 2]])
    # On the roofs' slabs, which stand 0.3 above the blocks: lower, the pickups sink into them.
    pickups(L, [("ammo_rifle", "Ammo0", [-28, R + 0.6, -28]), ("weapon_sniper", "Sniper", [-18, R + 0.6, -28]),
                ("ammo_sniper", "Ammo1", [-16, R + 0.6, -28]), ("ammo_rifle", "Ammo2", [-12, R + 0.6, -12]),
                ("health", "Health0", [-16, R + 0.6, -2]), ("ammo_rifle", "Ammo3", [-2, R + 0.6, -28]),
                ("water", "Water0", [-28, R + 0.6, -12]), ("health", "Health1", [10, R + 3.6, 6]),
                ("ammo_rifle", "Ammo4", [14, R + 3.6, 6])])
    return L


def level8():
    L = Level(8, "Bridge")
    L.gun = {"inaccuracy": 0.9, "damage": 7}
    L.objectives = ["Cross the bridge and clear the checkpoint on the far bank.",
                    "The bridge is the only way over. Fight through the wrecks."]
    D = 0.0  # deck height
    L.spawn = [0, D + 1, -48]
    L.camera = ([12, 16, -62], [22, -12, 0])
    L.light([22, 160, 0], rgba(1, 0.9, 0.78), 0.85, rgba(0.46, 0.48, 0.52), rgba(0.78, 0.8, 0.84), 8, 110,
            rgba(0.4, 0.52, 0.7), rgba(0.82, 0.84, 0.86), rgba(0.3, 0.32, 0.3))
    # The deck over the gorge, cliffs at both ends.
    L.box("Geometry", "Deck", [0, D - 0.5, 0], [12, 1, 90], "asphalt", rgba(0.55, 0.55, 0.56), "Stone", layer=0)
    L.box("Geometry", "CliffSouth", [0, D - 15, -70], [120, 30, 50], "concrete", rgba(0.5, 0.46, 0.4), "Stone",
          layer=0)
    L.box("Geometry", "CliffNorth", [0, D - 15, 70], [120, 30, 50], "concrete", rgba(0.5, 0.46, 0.4), "Stone",
          layer=0)
    L.deco("GorgeFloor", [0, D - 40, 0], {"box": [140, 2, 100]}, rgba(0.3, 0.36, 0.28), "grass", group="Geometry")
    L.deco("River", [0, D - 38.9, 0], {"plane": [18, 100]}, rgba(0.2, 0.34, 0.4), group="Geometry")
    L.box("Geometry", "RailW", [-6.2, D + 0.6, 0], [0.4, 1.2, 90], "metal", rgba(0.55, 0.3, 0.2), "Metal")
    for i, (z0, z1) in enumerate([(-45, -41.5), (-38.5, -11.5), (-8.5, 45)]):
        L.box("Geometry", "RailE%d" % i, [6.2, D + 0.6, (z0 + z1) / 2], [0.4, 1.2, z1 - z0], "metal",
              rgba(0.55, 0.3, 0.2), "Metal")
    for i, z in enumerate(range(-40, 50, 20)):
        L.deco("Pier%d" % i, [0, D - 20, z], {"box": [6, 40, 4]}, rgba(0.5, 0.48, 0.44), "concrete")
        for side in (-1, 1):
            L.deco("Truss%d_%d" % (i, side), [side * 6.4, D + 3, z], {"box": [0.5, 6, 0.5]}, rgba(0.55, 0.3, 0.2),
                   "metal")
    for side in (-1, 1):
        L.deco("Girder%d" % side, [side * 6.4, D + 6, 0], {"box": [0.5, 0.6, 90]}, rgba(0.55, 0.3, 0.2), "metal")
    # Abandoned vehicles as cover.
    cars = [(-3, -30, 10), (3.2, -18, -8), (-0.5, -4, 30), (3, 8, 0), (-3, 20, -15), (2.5, 32, 12)]
    for i, (x, z, yaw) in enumerate(cars):
        c = [rgba(0.3, 0.36, 0.26), rgba(0.5, 0.48, 0.44), rgba(0.2, 0.24, 0.34)][i % 3]
        # The one at z 8 is the burning wreck.
        dress(L.box("Cover", "Car%d" % i, [x, D + 0.8, z], [2.1, 1.6, 4.6], "metal", c, "Metal", rot=[0, yaw, 0]),
              "wreck" if z == 8 else "car", [2.1, 1.6, 4.6])
    dress(L.box("Cover", "Truck", [-2.5, D + 1.5, 40], [2.6, 3, 8], "metal", rgba(0.35, 0.38, 0.3), "Metal",
                rot=[0, 5, 0]), "truck", [2.6, 3, 8])
    L.sandbags("Bags0", 0, 46, 6)
    L.sandbags("Bags1", 3.5, -40, 3)
    # North bank: a checkpoint.
    L.house("Checkpoint", -16, 58, 8, 6, 3.2, "concrete", rgba(0.68, 0.66, 0.6), rgba(0.3, 0.34, 0.3))
    L.box("Cover", "Barrier", [4, D + 0.6, 52], [6, 1.2, 0.5], "concrete", rgba(0.75, 0.75, 0.7))
    # Crash barriers along both cliff edges either side of the bridge head: a soldier running
    # straight at the player from the checkpoint would walk off the edge into the gorge.
    for bank, z in (("N", 45.3), ("S", -45.3)):
        for side in (-1, 1):
            L.box("Geometry", "Edge%s%d" % (bank, side), [side * 33.2, D + 0.6, z], [54, 1.2, 0.4], "metal",
                  rgba(0.55, 0.3, 0.2), "Metal")
    for i, (x, z) in enumerate([(-30, -60), (24, -58), (-26, 64), (30, 60), (40, -52), (-40, 56)]):
        L.tree("Tree%d" % i, x, z, 8, D)
    L.death_floor("Gorge", [0, D - 26, 0], [140, 6, 90])
    L.hazard("BurningCar", [3, D + 1, 8], [4, 2, 6.4], 8, 0.8)
    for i, (dx, dz, r) in enumerate([(0, 0, 0.9), (0.5, 1.2, 0.6), (-0.4, -1.3, 0.7)]):
        L.deco("Fire%d" % i, [3 + dx, D + 2.1, 8 + dz], {"cone": [r, 1.6]}, rgba(1.0, 0.55, 0.15, 0.75), lit=False)
        L.groups["Dressing"][-1]["components"][0]["transparent"] = True
    L.add("Lamps", {"name": "FireGlow", "position": [3, D + 2.5, 8], "components": [
        {"type": "Light", "lightType": "point", "color": rgba(1.0, 0.55, 0.2), "intensity": 1.6, "range": 9}]})
    # A maintenance cradle running along the outside of the east rail, between two gaps in it.
    L.platform("Cradle", [8, D - 0.15, -40], [8, D - 0.15, -10])
    L.enemy("guard", [2, D + 1, -16], 180)
    L.enemy("patroller", [-5, D + 1, -12], 0, route=1)
    L.enemy("guard", [0, D + 1, 4], 180)
    L.enemy("guard", [-3.5, D + 1, 16], 170)
    L.enemy("guard", [0, D + 1, 30], 180)
    L.enemy("guard", [-16, D + 1, 52], 160)
    L.enemy("patroller", [6, D + 1, 49], 270, route=2)
    L.enemy("guard", [4, D + 1, 56], 190)
    L.route(1, [[-5, D + 1, -12], [-5, D + 1, 2], [-2, D + 1, 3]])
    L.route(2, [[6, D + 1, 49], [-8, D + 1, 49], [-8, D + 1, 54]])
    L.trigger_ambush("Ambush", [0, D + 1.5, 10], [12, 3, 3], ["Enemy5", "Enemy7"])
    pickups(L, [("ammo_rifle", "Ammo0", [-2, D + 0.3, -44]), ("ammo_rifle", "Ammo1", [4, D + 0.3, -2]),
                ("ammo_rifle", "Ammo3", [-4, D + 0.3, 24]), ("health", "Health1", [4, D + 0.3, 20]),
                ("health", "Health0", [-4, D + 0.3, 12]), ("ammo_smg", "Ammo2", [2, D + 0.3, -36]),
                ("weapon_smg", "Smg", [-2, D + 0.3, -36])])
    return L


def level9():
    L = Level(9, "Mined field")
    L.gun = {"inaccuracy": 0.9, "damage": 7}
    L.objectives = ["The field is mined. Pick them off from the trench, then take the farm.",
                    "Stay on the track, use the sniper rifle, and clear the farm."]
    L.spawn = [0, 1, -52]
    L.camera = ([0, 24, -62], [28, 0, 0])
    L.light([35, -70, 0], rgba(0.92, 0.9, 0.86), 0.8, rgba(0.44, 0.44, 0.44), rgba(0.66, 0.66, 0.64), 25, 170,
            rgba(0.44, 0.5, 0.58), rgba(0.7, 0.7, 0.68), rgba(0.32, 0.3, 0.26))
    L.ground([130, 130], "dirt", rgba(0.62, 0.56, 0.46))
    L.walls(60, 2.5, "wood", rgba(0.5, 0.42, 0.32), "Wood")
    L.patch("Track", (0, -10), [5, 100], "sand", rgba(0.7, 0.64, 0.5))
    L.patch("Grass0", (-30, -20), [30, 40], "grass", rgba(0.5, 0.54, 0.36))
    L.patch("Grass1", (32, 10), [28, 36], "grass", rgba(0.5, 0.54, 0.36))
    # The start: a trench behind sandbags, looking north across the field.
    for i, x in enumerate((-10, -4, 4, 10)):
        L.sandbags("Trench%d" % i, x, -46, 5.6)
    L.box("Cover", "Bunker0", [-16, 1.2, -50], [6, 2.4, 4], "concrete", rgba(0.55, 0.55, 0.5))
    # The field: wire fences, craters, a wrecked tank, and the mines between.
    for i, (x, z) in enumerate([(-24, -28), (-8, -26), (12, -30), (28, -24), (-30, -4), (22, -2), (-14, 8),
                                (8, 10), (30, 18)]):
        L.box("Cover", "Wire%d" % i, [x, 0.45, z], [6, 0.9, 0.3], "metal", rgba(0.4, 0.36, 0.3), "Metal",
              rot=[0, (i * 23) % 40 - 20, 0])
    L.box("Cover", "Tank", [-6, 1.2, -10], [3.4, 2.4, 6.4], "metal", rgba(0.3, 0.33, 0.26), "Metal", rot=[0, 25, 0])
    L.deco("TankTurret", [-6, 2.9, -10], {"box": [2.2, 1, 2.6]}, rgba(0.28, 0.31, 0.24), "metal", rot=[0, 50, 0])
    L.deco("TankGun", [-4.4, 2.9, -7.4], {"box": [0.3, 0.3, 4]}, rgba(0.25, 0.27, 0.22), "metal", rot=[0, 35, 0])
    for i, (x, z) in enumerate([(10, -18), (-20, -14), (18, 4), (-2, 2), (-26, 14)]):
        L.rock("Rubble%d" % i, x, z, 1.3, color=rgba(0.45, 0.42, 0.38))
    # The mines lie on the far flanks: the 40 m between them, either side of the track, is clear.
    mines = [(-22, -36), (24, -34), (-28, -26), (30, -30), (-24, -12), (26, -10), (-30, 4), (32, 8)]
    for i, (x, z) in enumerate(mines):
        L.prop("mine", "Mine%d" % i, [x, 0.04, z], group="Mines")
    # The farm at the far end, held by the enemy.
    L.house("Farm", -20, 40, 12, 8, 5, "brick", rgba(0.74, 0.62, 0.52), rgba(0.36, 0.2, 0.16))
    L.house("Barn", 18, 44, 14, 10, 6, "wood", rgba(0.55, 0.36, 0.26), rgba(0.3, 0.28, 0.26))
    L.box("Buildings", "Silo", [36, 6, 40], [4, 12, 4], "metal", rgba(0.6, 0.62, 0.62), "Metal")
    L.sandbags("Bags0", -6, 30, 6)
    L.sandbags("Bags1", 8, 32, 6)
    L.sandbags("Bags2", 26, 26, 5, 30)
    L.crate("Crate0", -2, 40, 1.6)
    L.crate("Crate1", 30, 32, 1.6, yaw=20)
    for i, (x, z) in enumerate([(-40, 30), (-44, 10), (44, 0), (40, -30), (-40, -40), (0, 54)]):
        L.tree("Tree%d" % i, x, z, 8, tint=rgba(0.24, 0.32, 0.16))
    L.enemy("guard", [-6, 1, 28], 180)
    L.enemy("guard", [8, 1, 30], 180)
    L.enemy("patroller", [-14, 1, 22], 90, route=1)
    L.enemy("guard", [26, 1, 24], 200)
    L.enemy("heavy", [0, 1, 40], 180)
    L.enemy("guard", [-20, 1, 34], 170)
    L.enemy("guard", [24, 1, 38], 210)
    L.enemy("guard", [-24, 1, 36], 150)
    L.route(1, [[-14, 1, 22], [14, 1, 22], [14, 1, 18]])
    L.trigger_ambush("Ambush", [0, 1.5, -30], [118, 3, 3], ["Enemy6", "Enemy7"])
    pickups(L, [("weapon_sniper", "Sniper", [-2, 0.3, -50]), ("ammo_sniper", "Ammo0", [2, 0.3, -50]),
                ("ammo_sniper", "Ammo1", [-14, 0.3, -46]), ("ammo_rifle", "Ammo2", [12, 0.3, -48]),
                ("health", "Health0", [-18, 0.3, -46]), ("ammo_rifle", "Ammo3", [0, 0.3, 0]),
                ("ammo_sniper", "Ammo4", [4, 0.3, -44]), ("food", "Food0", [-12, 0.3, -48])])
    return L


def level10():
    L = Level(10, "Base at dusk")
    L.gun = {"inaccuracy": 0.9, "damage": 7}
    L.objectives = ["Raid the air base at dusk. Ten hostiles, no second chances.",
                    "Strike the base before nightfall: hangar, barracks and command post."]
    L.spawn = [-36, 1, -36]
    L.heading = 45
    L.camera = ([-46, 18, -46], [24, 45, 0])
    day_night = {"type": "DayNightLight", "sunAngle": 8, "degreesPerSecond": -0.08, "minAngle": 2, "maxAngle": 170}
    L.light([8, -100, 0], rgba(1, 0.62, 0.36), 0.8, rgba(0.34, 0.3, 0.34), rgba(0.52, 0.4, 0.4), 15, 120,
            rgba(0.16, 0.18, 0.36), rgba(0.9, 0.52, 0.34), rgba(0.2, 0.18, 0.18), extra=[day_night])
    L.ground([96, 96], "concrete", rgba(0.5, 0.5, 0.5))
    L.walls(48, 3.5, "concrete", rgba(0.52, 0.5, 0.46))
    L.patch("Runway", (8, 8), [14, 80], "asphalt", rgba(0.55, 0.55, 0.56))
    L.patch("Apron", (-24, 20), [30, 26], "asphalt", rgba(0.5, 0.5, 0.52))
    # Hangars, barracks, fuel tanks.
    L.box("Buildings", "HangarBack", [-24, 4, 38], [22, 8, 1], "metal", rgba(0.45, 0.5, 0.46), "Metal")
    L.box("Buildings", "HangarW", [-34.5, 4, 29], [1, 8, 18], "metal", rgba(0.45, 0.5, 0.46), "Metal")
    L.box("Buildings", "HangarE", [-13.5, 4, 29], [1, 8, 18], "metal", rgba(0.45, 0.5, 0.46), "Metal")
    L.deco("HangarRoof", [-24, 8.3, 29], {"box": [22.6, 0.6, 18.6]}, rgba(0.4, 0.44, 0.4), "metal", group="Buildings")
    dress(L.box("Cover", "Truck", [-24, 1.5, 28], [2.6, 3, 8], "metal", rgba(0.3, 0.34, 0.26), "Metal",
                rot=[0, 10, 0]), "truck", [2.6, 3, 8])
    L.house("Barracks", 34, -30, 8, 16, 3.5, "concrete", rgba(0.6, 0.62, 0.56), rgba(0.3, 0.34, 0.3))
    L.house("Command", 30, 32, 12, 10, 6, "brick", rgba(0.62, 0.52, 0.46), rgba(0.26, 0.26, 0.28))
    for i, (x, z) in enumerate([(40, 6), (40, -4)]):
        L.box("Buildings", "Fuel%d" % i, [x, 2.5, z], [4.5, 5, 4.5], "metal", rgba(0.7, 0.7, 0.66), "Metal")
    for i, (x, z, yaw) in enumerate([(-10, -20, 0), (6, -28, 90), (-28, -6, 90), (18, -8, 0), (-12, 12, 0),
                                     (22, 16, 90)]):
        L.sandbags("Bags%d" % i, x, z, 5, yaw)
    L.container("Box0", -38, 6, 0, rgba(0.28, 0.38, 0.26))
    L.container("Box1", 0, -6, 90, rgba(0.55, 0.22, 0.16))
    L.container("Box2", 20, 0, 0, rgba(0.2, 0.32, 0.5))
    L.crate("Crate0", -16, -30, 1.8)
    L.crate("Crate1", -14, -30, 1.2, yaw=30)
    L.crate("Crate2", 10, 20, 1.8, yaw=10)
    for i, (x, z) in enumerate([(-40, -24), (-20, -40), (0, -36), (24, -40), (-40, 20), (-6, 24), (14, 40),
                                (42, 20), (30, 0)]):
        L.lamp("Lamp%d" % i, x, z, 6.5, color=rgba(1.0, 0.8, 0.52), rng=18, intensity=1.6)
    light_strip(L, "RunwayLight", [1.5, 0.06, -28], [0, 4], 18, rgba(0.25, 0.12, 0.04), rgba(1.0, 0.62, 0.2))
    light_strip(L, "RunwayLightE", [14.5, 0.06, -28], [0, 4], 18, rgba(0.25, 0.12, 0.04), rgba(1.0, 0.62, 0.2))
    L.barrels("FuelBarrels", 12, -16, 4)
    L.barrels("HangarBarrels", -30, 34, 3)
    L.add("Features", {"name": "Armoury", "template": "templates/world/pickups/weapon_spawn_shotgun.json",
                       "position": [-40, 0.2, -30]})
    for i, (x, z) in enumerate([(-12, -31), (-12, -29.8), (8, 21.5), (24, 30), (24, 31.2)]):
        L.prop("breakable_crate", "Breakable%d" % i, [x, 0.45, z])
    for i, (x, z) in enumerate([(-30, -20), (-31, -19), (-29.5, -21.2)]):
        L.loose("Loose%d" % i, [x, 0.35, z])
    L.enemy("guard", [-10, 1, -14], 200)
    L.enemy("patroller", [0, 1, -18], 90, route=1)
    L.enemy("guard", [18, 1, -4], 220)
    L.enemy("heavy", [-24, 1, 35], 180)
    L.enemy("guard", [26, 1, 22], 210)
    L.enemy("patroller", [-6, 1, 18], 0, route=2)
    L.enemy("guard", [34, 1, -18], 250)
    L.enemy("guard", [30, 1, 26], 200)
    L.enemy("guard", [-30, 1, 20], 160)
    L.enemy("guard", [40, 1, 14], 230)
    L.route(1, [[0, 1, -18], [14, 1, -18], [14, 1, -12]])
    L.route(2, [[-6, 1, 18], [-6, 1, 4], [8, 1, 4]])
    L.trigger_ambush("Ambush", [0, 1.5, -22], [94, 3, 3], ["Enemy8"])
    # The radio calls in two more, who are not on the mission's count: a bonus for the bold.
    L.reinforcements = [{"name": "Reinforcement%d" % i, "template": "templates/enemy_guard.json",
                         "position": [x, 1, z], "rotation": [0, 200, 0]} for i, (x, z) in enumerate([(-20, -12), (-16, -8)])]
    L.item_ambush("Radio", [-36, 0.5, -30.5], ["Reinforcement0", "Reinforcement1"], parent="Reinforcements")
    pickups(L, [("ammo_rifle", "Ammo0", [-34, 0.3, -40]), ("ammo_rifle", "Ammo1", [-8, 0.3, -24]),
                ("health", "Health0", [-40, 0.3, -10]), ("ammo_shotgun", "Ammo2", [4, 0.3, -30]),
                ("health", "Health1", [20, 0.3, 10]), ("ammo_rifle", "Ammo3", [14, 0.3, 22]),
                ("ammo_rifle", "Ammo4", [-20, 0.3, 0]), ("ammo_rifle", "Ammo5", [24, 0.3, -20]),
                ("water", "Water0", [-38, 0.3, -34]), ("health", "Health2", [-10, 0.3, -10]),
                ("health", "Health3", [6, 0.3, 8]), ("ammo_rifle", "Ammo6", [-8, 0.3, 15])])
    return L


LEVELS = [level1, level2, level3, level4, level5, level6, level7, level8, level9, level10]


def write_json(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def update_main_game(levels):
    """Points "Levels" and the mission controller's list at the templates, and sets each level's
    starting heading on the player's look rig. Only these entries are rewritten."""
    path = os.path.join(ASSETS, "scenes", "MainGame.json")
    with open(path) as f:
        scene = json.load(f)
    roots = [{"name": "Level%d" % L.number, "template": "templates/levels/level%d.json" % L.number,
              "active": False} for L in levels]
    for o in scene["objects"]:
        if o.get("name") == "Levels":
            # Levels past the missions (test areas) keep their place after them.
            rest = [c for c in o.get("children", [])
                    if not re.fullmatch(r"Level([1-9]|10)", c.get("name", ""))]
            o["children"] = roots + rest
            refs = [{"ref": "Levels/" + c["name"]} for c in o["children"]]
        if o.get("name") == "PlayerRig":
            ov = [v for v in o.get("overrides", []) if v.get("type") != "SmoothMouseLook"]
            ov.append({"path": "CameraRig", "type": "SmoothMouseLook",
                       "spawnRotation": [L.heading for L in levels]})
            o["overrides"] = ov
    for o in scene["objects"]:
        if o.get("name") == "GameManager":
            for c in o["components"]:
                if c["type"] == "GameLogic":
                    c["levels"] = refs
    # Each level brings its own sun, light and fog.
    scene["objects"] = [o for o in scene["objects"] if o.get("name") != "Sun"]
    write_json(path, scene)


def main():
    out = os.path.join(ASSETS, "templates", "levels")
    os.makedirs(out, exist_ok=True)
    built = [f() for f in LEVELS]
    for L in built:
        write_json(os.path.join(out, "level%d.json" % L.number), L.root())
    update_main_game(built)
    for L in built:
        print("level %d: %-16s %2d enemies" % (L.number, L.title, len(L.enemies)))


if __name__ == "__main__":
    main()
