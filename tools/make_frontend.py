#!/usr/bin/env python3
"""Writes the between-missions screens: the "Armory" scene (a card per gun, each with a picture
rendered live from the gun's own model) and the settings screen template used by the main menu
and the pause screen.

The gun models and tuning come from make_weapons.py, so a card always shows the gun the player
will hold. Prices are tuned against the campaign's coins: see PRICES.
Usage: tools/make_frontend.py   (writes under assets/)
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_weapons  # noqa: E402

GOLD = [0.95, 0.72, 0.22, 1]
WHITE = [0.95, 0.95, 0.92, 1]
GREY = [0.7, 0.72, 0.68, 1]
OLIVE = [0.24, 0.32, 0.18, 1]
BRASS = [0.33, 0.27, 0.12, 1]
PANEL = [0.1, 0.12, 0.09, 0.94]
DARK = [0.05, 0.06, 0.05, 1]

# Coins come 3 a kill, banked with the result screen's reward, from 50 at the start; the levels
# hold 5, 6, 7, 6, 6, 7, 7, 8, 9 and 10 soldiers. Winning in order and buying each gun as soon
# as it is affordable: the pistol after mission 2, the SMG after 5, the shotgun after 7 and the
# sniper after 10, one gun every two or three missions.
PRICES = {2: 75, 3: 50, 4: 55, 5: 70}
NAMES = {1: "ASSAULT RIFLE", 2: "PISTOL", 3: "SMG", 4: "PUMP SHOTGUN", 5: "SNIPER RIFLE"}


def rect(amin, amax=None, pivot=(0.5, 0.5), size=(100, 100), offset=(0, 0)):
    return {"type": "UiRect", "anchorMin": list(amin), "anchorMax": list(amax or amin), "pivot": list(pivot),
            "size": list(size), "offset": list(offset)}


def safe(r):
    """Kept clear of a phone's camera cut-out: for what is pinned to the screen's edges."""
    r["safeArea"] = True
    return r


def fill():
    return rect((0, 0), (1, 1), size=(0, 0))


def text(s, size, color=WHITE, align="Center", face=None, bold=False):
    t = {"type": "Text", "text": s, "fontSize": size, "color": color, "alignment": align, "wrap": True, "bold": bold}
    if face:
        t["face"] = face
    return t


def image(color, **kw):
    d = {"type": "Image", "color": color}
    d.update(kw)
    return d


def label(name, r, s, size, color=WHITE, align="Center", face=None, bold=False):
    return {"name": name, "components": [r, text(s, size, color, align, face, bold)]}


def button(name, r, caption, call, args=None, color=OLIVE, size=44, target="", kind="Button", extra=None):
    b = {"type": kind, "onClick": [{"target": target, "call": call}]}
    if args is not None:
        b["onClick"][0]["args"] = args
    if extra:
        b.update(extra)
    return {"name": name, "components": [
        r, image(color, shape="Rounded", cornerRadius=16, outline=[1, 1, 1, 0.3]), b],
        "children": [{"name": "Label", "components": [fill(), text(caption, size, WHITE, face="condensed",
                                                                       bold=True)]}]}


# ------------------------------------------------------------------ armory

def gun_extent(parts):
    """The gun's box along its length (z) and height (y), from its parts' sizes."""
    lo, hi = [1e9, 1e9], [-1e9, -1e9]
    for p in parts:
        x, y, z = p["position"]
        mesh = p["components"][0]["mesh"]
        if "box" in mesh:
            hy, hz = mesh["box"][1] / 2, mesh["box"][2] / 2
        elif "cylinder" in mesh:  # stood along +Y, turned onto the barrel's axis
            r, length = mesh["cylinder"]
            hy, hz = (r, length / 2) if p.get("rotation", [0])[0] == 90 else (length / 2, r)
        else:
            hy = hz = max(mesh.get("sphere", [0.02])[0], 0.02)
        for k, (c, h) in enumerate(((z, hz), (y, hy))):
            lo[k] = min(lo[k], c - h)
            hi[k] = max(hi[k], c + h)
    return lo, hi


def armory():
    cards, objects = [], []
    card_w, gap = 320, 16
    total = 5 * card_w + 4 * gap
    longest = max(gun_extent(make_weapons.GUNS[g][1]())[1][0] - gun_extent(make_weapons.GUNS[g][1]())[0][0]
                  for g in range(1, 6))
    for gun in range(1, 6):
        name, parts_fn, t = make_weapons.GUNS[gun]
        parts = parts_fn()
        lo, hi = gun_extent(parts)
        length, height = hi[0] - lo[0], hi[1] - lo[1]
        # The picture camera stands to the gun's side, far enough for its whole length to fill
        # about four fifths of the frame (34 degrees high, 320 x 230) and its height to fit. A
        # short gun is framed as if it were at least half as long as the longest, so the pistol
        # reads as the small gun it is rather than filling its card.
        half = math.tan(math.radians(34 / 2))
        framed = max(length, 0.5 * longest)
        dist = max(framed / (0.8 * 2 * half * 320 / 230), height / (0.55 * 2 * half)) + 0.05
        base = [200.0 * gun, 50.0, 0.0]
        objects.append({"name": f"{name}Stand", "position": base, "children": [
            {"name": "Turntable", "children": [
                {"name": "Model", "position": [0, -(lo[1] + hi[1]) / 2, -(lo[0] + hi[0]) / 2],
                 "children": parts}]},
            {"name": "Camera", "position": [dist, 0.0, 0], "rotation": [0, -90, 0], "components": [
                {"type": "Camera", "fieldOfView": 34, "nearClip": 0.05, "farClip": 20, "depth": gun,
                 "clearColor": [0.27, 0.3, 0.25, 1], "viewport": [0, 0, 0, 0]},
                {"type": "GunPreview", "picture": {"ref": f"ArmoryCanvas/Cards/Card{gun}/Picture"},
                 "model": {"ref": f"{name}Stand/Turntable"}}]}]})
        x = -total / 2 + card_w / 2 + (gun - 1) * (card_w + gap)
        price = PRICES.get(gun, 0)
        p = f"ArmoryCanvas/Cards/Card{gun}"
        cards.append({"name": f"Card{gun}", "components": [
            rect((0.5, 0.5), size=(card_w, 700), offset=(x, 40)),
            {"type": "GunCard", "gun": gun, "displayName": NAMES[gun], "price": price, "damage": t["damage"],
             "fireRate": t["fireRate"], "magazine": t["bulletsPerClip"], "pellets": t.get("projectileCount", 1),
             "nameText": {"ref": p + "/Body/Name"}, "statsText": {"ref": p + "/Body/Stats"},
             "priceText": {"ref": p + "/Body/Price"}, "stateText": {"ref": p + "/Body/State"},
             "buyButton": {"ref": p + "/Body/BuyButton"}, "equipButton": {"ref": p + "/Body/EquipButton"},
             "equippedBadge": {"ref": p + "/Body/Equipped"}, "ownedBadge": {"ref": p + "/Owned"}}],
            "children": [
                # The picture itself is the camera's: only a frame is drawn over it.
                {"name": "Picture", "components": [
                    rect((0.5, 0), pivot=(0.5, 0), size=(card_w, 230), offset=(0, 0)),
                    image([1, 1, 1, 0], shape="Rounded", cornerRadius=14, outline=[0.95, 0.72, 0.22, 0.8],
                          raycastTarget=False)]},
                {"name": "Owned", "active": False, "components": [
                    rect((1, 0), pivot=(1, 0), size=(120, 40), offset=(-10, 10)),
                    image([0.24, 0.32, 0.18, 0.9], shape="Rounded", cornerRadius=10, raycastTarget=False)],
                 "children": [label("Label", fill(), "OWNED", 26, WHITE, face="condensed", bold=True)]},
                {"name": "Body", "components": [
                    rect((0.5, 0), pivot=(0.5, 0), size=(card_w, 462), offset=(0, 238)),
                    image(PANEL, shape="Rounded", cornerRadius=14, raycastTarget=False)],
                 "children": [
                     label("Name", rect((0.5, 0), pivot=(0.5, 0), size=(card_w - 24, 60), offset=(0, 14)),
                           NAMES[gun], 44, GOLD, face="display"),
                     label("Stats", rect((0.5, 0), pivot=(0.5, 0), size=(card_w - 30, 110), offset=(0, 84)),
                           "", 30, GREY),
                     label("Price", rect((0.5, 0), pivot=(0.5, 0), size=(card_w - 24, 56), offset=(0, 200)),
                           "", 40, WHITE, face="condensed", bold=True),
                     label("State", rect((0.5, 0), pivot=(0.5, 0), size=(card_w - 24, 40), offset=(0, 256)),
                           "", 28, GREY, face="condensed"),
                     button("BuyButton", rect((0.5, 1), pivot=(0.5, 1), size=(card_w - 50, 100), offset=(0, -24)),
                            "BUY", "ArmoryUIManager.BuyPressed", [gun], BRASS, target="ArmoryUIManager"),
                     button("EquipButton", rect((0.5, 1), pivot=(0.5, 1), size=(card_w - 50, 100),
                                                offset=(0, -24)),
                            "EQUIP", "ArmoryUIManager.EquipPressed", [gun], OLIVE, target="ArmoryUIManager"),
                     {"name": "Equipped", "active": False, "components": [
                         rect((0.5, 1), pivot=(0.5, 1), size=(card_w - 50, 100), offset=(0, -24)),
                         image([0.95, 0.72, 0.22, 0.18], shape="Rounded", cornerRadius=16,
                               outline=[0.95, 0.72, 0.22, 0.9], raycastTarget=False)],
                      "children": [label("Label", fill(), "IN HAND", 40, GOLD, face="condensed", bold=True)]}]}]})
    canvas = {"name": "ArmoryCanvas", "components": [
        {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5, "expand": True,
         "sortOrder": 0}],
        "children": [
            {"name": "Stripe", "components": [rect((0.5, 0), pivot=(0.5, 0.5), size=(4000, 6), offset=(0, 112)),
                                              image(GOLD, raycastTarget=False)]},
            label("Title", rect((0.5, 0), pivot=(0.5, 0), size=(900, 100), offset=(0, 10)), "ARMORY", 92, GOLD,
                  face="display"),
            label("Balance", safe(rect((1, 0), pivot=(1, 0), size=(420, 70), offset=(-40, 24))), "COINS 0", 52,
                  WHITE, "Right", face="condensed", bold=True),
            button("BackButton", safe(rect((0, 0), pivot=(0, 0), size=(230, 90), offset=(40, 14))), "BACK",
                   "ArmoryUIManager.BackPressed", None, OLIVE, target="ArmoryUIManager"),
            {"name": "Cards", "components": [fill()], "children": cards},
            label("Hint", rect((0.5, 1), pivot=(0.5, 1), size=(1700, 50), offset=(0, -18)),
                  "Coins are banked with the reward on the result screen. The equipped gun is in your hands "
                  "when the next mission starts.", 28, GREY)]}
    objects = [
        {"name": "PopupCanvas", "template": "templates/popup_canvas.json"},
        # The screen's dark ground; the interface is drawn over the cameras, so it cannot be a
        # widget without hiding the gun pictures.
        {"name": "Backdrop", "position": [0, -500, 0], "components": [
            {"type": "Camera", "depth": -1, "clearColor": DARK, "cullingMask": 0}]},
        {"name": "Light", "rotation": [35, -50, 0], "components": [
            {"type": "Light", "lightType": "directional", "color": [1, 0.95, 0.85, 1], "intensity": 1.3},
            {"type": "RenderSettings", "ambient": [0.62, 0.62, 0.64, 1], "sky": False, "fog": False}]},
    ] + objects + [
        canvas,
        {"name": "ArmoryUIManager", "components": [
            {"type": "ArmoryUIManager", "cards": [{"ref": f"ArmoryCanvas/Cards/Card{g}"} for g in range(1, 6)],
             "balanceText": {"ref": "ArmoryCanvas/Balance"}}]},
    ]
    return {"scene": "Armory", "objects": objects}


# ------------------------------------------------------------------ settings

def slider_row(name, caption, y, x, lo, hi, step, root):
    # Named after the setting, so a scripted session can drag it by name.
    p = f"{root}/{name}"
    slider = name + "Slider"
    return {"name": name, "components": [rect((0.5, 0), pivot=(0.5, 0), size=(800, 136), offset=(x, y))],
            "children": [
                label("Caption", rect((0, 0), pivot=(0, 0), size=(560, 50), offset=(0, 0)), caption, 40, WHITE,
                      "Left", face="condensed"),
                label("Value", rect((1, 0), pivot=(1, 0), size=(220, 50), offset=(0, 0)), "", 40, GOLD, "Right",
                      face="condensed", bold=True),
                {"name": slider, "components": [
                    rect((0, 0), (1, 0), pivot=(0.5, 0), size=(0, 90), offset=(0, 46)),
                    image([0, 0, 0, 0]),
                    {"type": "Slider", "minValue": lo, "maxValue": hi, "step": step, "value": lo,
                     "fill": {"ref": f"{p}/{slider}/Track/Fill"}, "handle": {"ref": f"{p}/{slider}/Track/Handle"},
                     "onValueChanged": [{"target": "", "call": "SettingsScreen.Changed"}]}],
                 "children": [{"name": "Track", "components": [
                     rect((0, 0.5), (1, 0.5), size=(0, 14)),
                     image([0.3, 0.32, 0.28, 1], shape="Rounded", cornerRadius=7, raycastTarget=False)],
                     "children": [
                         {"name": "Fill", "components": [fill(), image(GOLD, shape="Rounded", cornerRadius=7,
                                                                      raycastTarget=False)]},
                         {"name": "Handle", "components": [rect((0, 0.5), size=(54, 54)),
                                                           image(WHITE, shape="Circle", raycastTarget=False)]}]}]}]}


def toggle_row(name, caption, y, x, root):
    p = f"{root}/{name}"
    toggle = name + "Toggle"
    return {"name": name, "components": [rect((0.5, 0), pivot=(0.5, 0), size=(800, 90), offset=(x, y))],
            "children": [
                label("Caption", rect((0, 0.5), pivot=(0, 0.5), size=(560, 60)), caption, 40, WHITE, "Left",
                      face="condensed"),
                {"name": toggle, "components": [
                    rect((1, 0.5), pivot=(1, 0.5), size=(180, 90)),
                    image([0.3, 0.32, 0.28, 1], shape="Rounded", cornerRadius=45),
                    {"type": "Toggle", "on": {"ref": f"{p}/{toggle}/On"}, "off": {"ref": f"{p}/{toggle}/Off"},
                     "onClick": [{"target": "", "call": f"SettingsScreen.{name}Toggled"}]}],
                 "children": [
                     {"name": "On", "components": [fill(), image(OLIVE, shape="Rounded", cornerRadius=38,
                                                                raycastTarget=False)],
                      "children": [
                          {"name": "Knob", "components": [rect((1, 0.5), pivot=(1, 0.5), size=(64, 64),
                                                               offset=(-6, 0)),
                                                          image(WHITE, shape="Circle", raycastTarget=False)]},
                          label("Label", rect((0, 0.5), pivot=(0, 0.5), size=(90, 60), offset=(16, 0)), "ON", 32,
                                WHITE, "Left", face="condensed", bold=True)]},
                     {"name": "Off", "components": [rect((0, 0), (1, 1), size=(0, 0))],
                      "children": [
                          {"name": "Knob", "components": [rect((0, 0.5), pivot=(0, 0.5), size=(64, 64),
                                                               offset=(6, 0)),
                                                          image(GREY, shape="Circle", raycastTarget=False)]},
                          label("Label", rect((1, 0.5), pivot=(1, 0.5), size=(90, 60), offset=(-16, 0)), "OFF", 32,
                                GREY, "Right", face="condensed", bold=True)]}]}]}


def choice_row(name, caption, y, x, options, call, root):
    n = len(options)
    w = 800 // n - 12
    kids = [label("Caption", rect((0, 0), pivot=(0, 0), size=(800, 50)), caption, 40, WHITE, "Left",
                  face="condensed")]
    for i, (cap, arg) in enumerate(options):
        bx = -400 + (w + 12) * i + w / 2 + 6
        b = button(f"Option{i}", rect((0.5, 0), pivot=(0.5, 0), size=(w, 90), offset=(bx, 50)), cap, call, [arg],
                   [0.2, 0.22, 0.19, 1], size=36)
        b["children"].append({"name": "Mark", "active": False, "components": [
            rect((0.5, 1), pivot=(0.5, 1), size=(w - 20, 6), offset=(0, -6)), image(GOLD, raycastTarget=False)]})
        kids.append(b)
    return {"name": name, "components": [rect((0.5, 0), pivot=(0.5, 0), size=(800, 130), offset=(x, y))],
            "children": kids}


def fix_targets(o, target):
    for c in o.get("components", []):
        for k in ("onClick", "onValueChanged"):
            for b in c.get(k, []):
                if b.get("target") == "":
                    b["target"] = target
    for ch in o.get("children", []):
        fix_targets(ch, target)


def settings_panel():
    root = "Settings/Panel"
    lx, rx = -440, 440
    rows = [
        slider_row("Look", "LOOK SENSITIVITY", 150, lx, 0.2, 3.0, 0.1, root),
        slider_row("Aim", "AIM SENSITIVITY (SIGHTS AND SCOPE)", 290, lx, 0.2, 3.0, 0.1, root),
        slider_row("Fov", "FIELD OF VIEW", 430, lx, 60, 90, 1, root),
        toggle_row("InvertY", "INVERT LOOK UP / DOWN", 570, lx, root),
        toggle_row("LeftHanded", "LEFT-HANDED (MIRROR THE HUD)", 670, lx, root),
        slider_row("Music", "MUSIC VOLUME", 150, rx, 0, 1, 0.05, root),
        slider_row("Sound", "SOUND VOLUME", 290, rx, 0, 1, 0.05, root),
        choice_row("Quality", "GRAPHICS QUALITY", 430, rx, [("LOW", 0), ("MEDIUM", 1), ("HIGH", 2)],
                   "SettingsScreen.QualityPressed", root),
        label("QualityText", rect((0.5, 0), pivot=(0.5, 0), size=(800, 44), offset=(rx, 566)), "", 28, GREY,
              "Left"),
        choice_row("FrameCap", "FRAME-RATE CAP", 620, rx, [("30", 30), ("60", 60), ("120", 120)],
                   "SettingsScreen.FrameCapPressed", root),
    ]
    buttons = [
        button("ResetButton", rect((0.5, 1), pivot=(0.5, 1), size=(460, 100), offset=(-500, -24)),
               "RESET TO DEFAULTS", "SettingsScreen.ResetPressed", None, [0.45, 0.14, 0.12, 1], size=40),
        button("DoneButton", rect((0.5, 1), pivot=(0.5, 1), size=(380, 100), offset=(500, -24)), "DONE",
               "SettingsScreen.ClosePressed", None, OLIVE, size=44, extra={"keys": ["Submit"]}),
        button("EditControlsButton", rect((0.5, 1), pivot=(0.5, 1), size=(420, 100), offset=(0, -24)),
               "EDIT CONTROLS", "ControlEditor.EditPressed", None, BRASS, size=40, target="Settings/Editor"),
        label("EditHint", rect((0.5, 1), pivot=(0.5, 1), size=(440, 100), offset=(0, -24)),
              "Arrange the touch controls from the pause screen of a mission", 28, GREY),
    ]
    panel = {"name": "Panel", "active": False, "components": [fill(), image(DARK)],
             "children": [
                 label("Title", rect((0.5, 0), pivot=(0.5, 0), size=(900, 100), offset=(0, 14)), "SETTINGS", 92,
                       GOLD, face="display"),
                 {"name": "Stripe", "components": [rect((0.5, 0), pivot=(0.5, 0.5), size=(4000, 6), offset=(0, 116)),
                                                   image(GOLD, raycastTarget=False)]}] + rows + buttons}
    fix_targets(panel, "Settings")
    p = root
    return {"name": "Settings", "components": [
        {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5, "expand": True,
         "sortOrder": 60},
        {"type": "SettingsScreen", "panel": {"ref": p},
         "look": {"ref": p + "/Look/LookSlider"}, "aim": {"ref": p + "/Aim/AimSlider"}, "fov": {"ref": p + "/Fov/FovSlider"},
         "music": {"ref": p + "/Music/MusicSlider"}, "sound": {"ref": p + "/Sound/SoundSlider"},
         "invertY": {"ref": p + "/InvertY/InvertYToggle"}, "leftHanded": {"ref": p + "/LeftHanded/LeftHandedToggle"},
         "lookValue": {"ref": p + "/Look/Value"}, "aimValue": {"ref": p + "/Aim/Value"},
         "fovValue": {"ref": p + "/Fov/Value"}, "musicValue": {"ref": p + "/Music/Value"},
         "soundValue": {"ref": p + "/Sound/Value"}, "qualityText": {"ref": p + "/QualityText"},
         "qualityMarks": [{"ref": f"{p}/Quality/Option{i}/Mark"} for i in range(3)],
         "frameCapMarks": [{"ref": f"{p}/FrameCap/Option{i}/Mark"} for i in range(3)],
         "editControls": {"ref": p + "/EditControlsButton"}, "editHint": {"ref": p + "/EditHint"}}],
        "children": [panel, editor()]}


def editor():
    # In the middle of the screen, where no control sits by default.
    bar = {"name": "Bar", "components": [rect((0.5, 0.5), pivot=(0.5, 0.5), size=(1100, 230), offset=(0, -40)),
                                         image([0.05, 0.06, 0.05, 0.85], shape="Rounded", cornerRadius=18)],
           "children": [
               label("Hint", rect((0.5, 0), pivot=(0.5, 0), size=(1040, 90), offset=(0, 12)),
                     "Drag a control to move it, its corner to resize it. Kept for this screen shape.", 32, WHITE),
               button("ResetLayoutButton", rect((0.5, 1), pivot=(0.5, 1), size=(360, 100), offset=(-200, -16)),
                      "RESET LAYOUT", "ControlEditor.ResetPressed", None, [0.45, 0.14, 0.12, 1], size=38,
                      target="Settings/Editor"),
               button("EditorDoneButton", rect((0.5, 1), pivot=(0.5, 1), size=(300, 100), offset=(200, -16)),
                      "DONE", "ControlEditor.DonePressed", None, OLIVE, size=40, target="Settings/Editor",
                      extra={"keys": ["Submit"]})]}
    return {"name": "Editor", "active": False, "components": [
        fill(), image([0, 0, 0, 0.18]), {"type": "ControlEditor", "settingsPanel": {"ref": "Settings/Panel"}}],
        "children": [bar]}


def main():
    make_weapons.write("scenes/Armory.json", armory())
    make_weapons.write("templates/settings_panel.json", settings_panel())
    print("wrote the armory scene and the settings screen under", os.path.normpath(make_weapons.ASSETS))


if __name__ == "__main__":
    main()
