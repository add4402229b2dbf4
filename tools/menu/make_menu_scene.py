#!/usr/bin/env python3
"""Writes assets/scenes/MainMenu.json and assets/prefabs/SettingsPanel.json: the menu's dusk
courtyard with the ninja and the walking priest, and its UI panels. Run from the repo root."""
import json

GOLD = [0.95, 0.82, 0.45, 1]
DARK = [0.05, 0.05, 0.08, 0.78]
BUTTON = [0.55, 0.16, 0.12, 1]
BUTTON2 = [0.22, 0.2, 0.26, 0.95]


def rt(pos, size, amin=(0.5, 0.5), amax=None, pivot=None):
    r = {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax or amin),
         "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


def stretch():
    return rt((0, 0), (0, 0), (0, 0), (1, 1))


def text(name, s, pos, size, font=30, color=None, align="MiddleCenter", amin=(0.5, 0.5)):
    return {"name": name, "components": [rt(pos, size, amin),
            {"type": "Text", "text": s, "fontSize": font, "alignment": align, "wrap": False,
             "color": color or [1, 1, 1, 1], "raycastTarget": False}]}


def label(s, font=30, color=None):
    return {"name": "Label", "components": [stretch(),
            {"type": "Text", "text": s, "fontSize": font, "alignment": "MiddleCenter", "wrap": False,
             "color": color or [1, 1, 1, 1], "raycastTarget": False}]}


def button(name, s, pos, size, target, comp, method, arg=None, color=BUTTON, font=30, amin=(0.5, 0.5),
           children=None):
    call = {"target": target, "component": comp, "method": method}
    if arg is not None:
        call["argument"] = arg
    return {"name": name, "components": [rt(pos, size, amin), {"type": "Image", "color": color},
            {"type": "Button", "onClick": [call]}],
            "children": (children or []) + [label(s, font)]}


def box(name, pos, scale, material, rot=None, shadows=True):
    o = {"name": name, "position": pos, "scale": scale,
         "components": [{"type": "MeshRenderer", "primitive": "Box", "material": material,
                         "castShadows": shadows}]}
    if rot:
        o["rotation"] = rot
    return o


def prim(name, kind, pos, scale, material, rot=None):
    o = box(name, pos, scale, material, rot)
    o["components"][0]["primitive"] = kind
    return o


def group(name, children, pos=None):
    o = {"name": name, "children": children}
    if pos:
        o["position"] = pos
    return o


def world():
    """Children 0-7 of "Menu": the courtyard behind the panels; child 8 the backgrounds."""
    ground = group("Ground", [
        {"name": "Cobbles", "scale": [80, 1, 80],
         "components": [{"type": "MeshRenderer", "primitive": "Plane", "material": {"name": "cobbles"}}]},
        box("Step", [2.2, 0.1, 3.2], [7, 0.2, 4], {"name": "stone"}),
    ])
    wall = [box("Wall", [0, 2.25, 9], [40, 4.5, 1.2], {"name": "stone"})]
    for i in range(-10, 11):
        wall.append(box(f"Merlon{i + 10}", [i * 2, 5.0, 9], [1, 1, 1.2], {"name": "stone"}))
    towers = []
    for n, x in (("TowerLeft", -6.5), ("TowerRight", 10.5)):
        towers.append(group(n, [
            prim("Body", "Cylinder", [x, 4.5, 9.5], [4, 4.5, 4], {"name": "stone_dark"}),
            prim("Roof", "Cylinder", [x, 9.6, 9.5], [4.6, 0.6, 4.6], {"name": "roof_tiles"}),
        ]))
    gate = group("Gate", [
        box("GateLeft", [1.2, 2.6, 8.6], [1.4, 5.2, 1.8], {"name": "stone_dark"}),
        box("GateRight", [5.6, 2.6, 8.6], [1.4, 5.2, 1.8], {"name": "stone_dark"}),
        box("Lintel", [3.4, 5.5, 8.6], [5.8, 1, 1.8], {"name": "stone_dark"}),
        box("Doors", [3.4, 2.5, 8.9], [3, 5, 0.3], {"name": "wood_dark"}),
    ])
    props = group("Props", [
        box("Crate1", [-2.2, 0.5, 5], [1, 1, 1], {"name": "wood"}, [0, 20, 0]),
        box("Crate2", [-1.3, 0.4, 5.6], [0.8, 0.8, 0.8], {"name": "wood"}, [0, -10, 0]),
        box("Crate3", [-2.0, 1.35, 5.2], [0.7, 0.7, 0.7], {"name": "wood"}, [0, 40, 0]),
        prim("Barrel", "Cylinder", [7.4, 0.6, 6], [0.9, 0.6, 0.9], {"name": "wood_dark"}),
        box("Cart", [8.6, 0.6, 4.2], [2.2, 0.5, 1.2], {"name": "wood"}, [0, -25, 0]),
    ])
    banners = group("Banners", [
        box("BannerLeft", [0.0, 4.0, 8.3], [1.1, 2.6, 0.05], {"name": "cloth_red"}, shadows=False),
        box("BannerRight", [6.8, 4.0, 8.3], [1.1, 2.6, 0.05], {"name": "cloth_red"}, shadows=False),
    ])
    lanterns = group("Lanterns", [
        prim("LanternLeft", "Sphere", [1.2, 4.6, 7.5], [0.35, 0.35, 0.35],
             {"color": [1, 0.75, 0.35, 1], "emissive": [1.2, 0.7, 0.25, 0]}),
        prim("LanternRight", "Sphere", [5.6, 4.6, 7.5], [0.35, 0.35, 0.35],
             {"color": [1, 0.75, 0.35, 1], "emissive": [1.2, 0.7, 0.25, 0]}),
    ])
    trees = group("Trees", [
        prim("Trunk", "Cylinder", [-4.2, 1.5, 6.5], [0.4, 1.5, 0.4], {"name": "wood_dark"}),
        prim("Crown", "Sphere", [-4.2, 3.6, 6.5], [2.6, 2.4, 2.6], {"name": "grass"}),
    ])
    backgrounds = {"name": "Backgrounds", "children": [
        box("Background_Dusk", [0, 10, 30], [120, 40, 0.5],
            {"color": [0.25, 0.16, 0.28, 1], "emissive": [0.22, 0.12, 0.22, 0]}, shadows=False),
        dict(box("Background_Blessed", [0, 10, 30], [120, 40, 0.5],
                 {"color": [0.8, 0.55, 0.25, 1], "emissive": [0.7, 0.45, 0.18, 0]}, shadows=False),
             active=False),
    ]}
    return [ground, group("CastleWall", wall), towers[0], towers[1], gate, props, banners,
            group("Decor", [lanterns, trees]), backgrounds]


def main_panel():
    x = 210
    items = [
        ("PlayButton", "PLAY", "PlayGame", 150, (340, 86), 42),
        ("RateUsButton", "RATE US", "RateUs", 50, (300, 62), 28),
        ("MoreGamesButton", "MORE GAMES", "MoreGames", -25, (300, 62), 28),
        ("PrivacyButton", "PRIVACY POLICY", "PrivacyPolicy", -100, (300, 62), 28),
        ("SettingsButton", "SETTINGS", "OpenSettings", -175, (300, 62), 28),
        ("ExitButton", "EXIT", "ExistGame", -250, (300, 62), 28),
    ]
    children = [
        {"name": "Shade", "components": [rt((x, 0), (420, 720), (0, 0.5)), {"type": "Image", "color": DARK}]},
        text("Title", "NIGHTBLADE", (x, 255), (400, 80), 58, GOLD, amin=(0, 0.5)),
    ]
    for name, s, method, y, size, font in items:
        children.append(button(name, s, (x, y), size, "Menu", "MainMenus", method,
                               color=BUTTON if name == "PlayButton" else BUTTON2, font=font, amin=(0, 0.5)))
    return {"name": "MainPanel", "components": [stretch()], "children": children}


def level_panel():
    levels = []
    for i in range(9):
        col, row = i % 5, i // 5
        xs = -360 + col * 180 if row == 0 else -270 + col * 180
        pos = (xs, 80 - row * 190)
        lock = {"name": "Lock", "components": [stretch(), {"type": "Image", "color": [0.02, 0.02, 0.04, 0.82]}],
                "children": [text("LockText", "LOCKED", (0, -40), (150, 30), 20, [0.75, 0.75, 0.8, 1])]}
        watch = dict(button("WatchVideo", "WATCH AD\nTO UNLOCK", (0, -95), (170, 50), "Menu", "MainMenus",
                            "WatchVideoToUnlockNextLevel", color=[0.15, 0.45, 0.2, 1], font=18), active=False)
        b = button(f"Level{i + 1}", str(i + 1), pos, (140, 140), "Menu", "MainMenus", "PlayLevel", i,
                   color=BUTTON, font=56, children=[lock, watch])
        levels.append(b)
    return dict({"name": "LevelSelectionPanel", "components": [stretch()], "children": [
        {"name": "Shade", "components": [stretch(), {"type": "Image", "color": [0.03, 0.03, 0.06, 0.7]}]},
        text("Title", "SELECT LEVEL", (0, 245), (700, 70), 52, GOLD),
        {"name": "Levels", "components": [rt((0, 0), (1000, 500))], "children": levels},
        button("BackButton", "BACK", (110, 60), (180, 64), "Menu", "MainMenus", "BackKeyPressed",
               color=BUTTON2, font=28, amin=(0, 0)),
    ]}, active=False)


def settings_panel():
    P = "SettingsCanvas/SettingsPanel"

    def slider(name, caption, y, lo, hi):
        return {"name": name + "Row", "components": [rt((0, y), (900, 50))], "children": [
            text("Caption", caption, (-300, 0), (280, 44), 26, align="MiddleLeft"),
            {"name": name, "components": [
                rt((120, 0), (420, 22)), {"type": "Image", "color": [0.2, 0.2, 0.25, 1]},
                {"type": "Slider", "minValue": lo, "maxValue": hi, "value": hi,
                 "fillRect": f"{P}/Window/{name}Row/{name}/Fill"}],
             "children": [{"name": "Fill", "components": [stretch(), {"type": "Image", "color": GOLD,
                                                                        "raycastTarget": False}]}]},
        ]}

    def toggle(name, caption, y, method):
        return {"name": name + "Row", "components": [rt((0, y), (900, 50))], "children": [
            text("Caption", caption, (-300, 0), (280, 44), 26, align="MiddleLeft"),
            {"name": name, "components": [rt((-10, 0), (140, 44)), {"type": "Image", "color": BUTTON2},
                                          {"type": "Button", "onClick": [{"target": P, "component": "SettingsPanel",
                                                                          "method": method}]}],
             "children": [{"name": "Value", "components": [stretch(), {
                 "type": "Text", "text": "On", "fontSize": 26, "alignment": "MiddleCenter", "wrap": False,
                 "color": GOLD, "raycastTarget": False}]}]},
        ]}

    row = dict({"name": "Row", "components": [rt((0, 0), (320, 38), (0, 1), pivot=(0, 1)),
                                               {"type": "Image", "color": [0.16, 0.15, 0.2, 0.95]},
                                               {"type": "Button"}],
                "children": [text("Action", "Jump", (10, 0), (130, 34), 19, align="MiddleLeft", amin=(0, 0.5)),
                             text("Key", "Space", (-10, 0), (170, 34), 18, GOLD, "MiddleRight", (1, 0.5))]},
               active=False)
    # the two texts are anchored at the row's sides; their pivots are the middle
    row["children"][0]["components"][0]["pivot"] = [0, 0.5]
    row["children"][1]["components"][0]["pivot"] = [1, 0.5]
    # the top 70 units stay clear for the banner ad
    window = {"name": "Window", "components": [rt((0, -34), (1100, 640)), {"type": "Image", "color": [0.06, 0.06, 0.09, 0.96]}],
              "children": [
                  text("Title", "SETTINGS", (0, 278), (600, 60), 42, GOLD),
                  slider("MusicVolume", "Music volume", 218, 0, 1),
                  slider("EffectsVolume", "Effects volume", 176, 0, 1),
                  slider("LookSensitivity", "Look sensitivity", 134, 0.03, 0.5),
                  toggle("FullScreen", "Full screen", 92, "ToggleFullScreen"),
                  toggle("Subtitles", "Subtitles", 50, "ToggleSubtitles"),
                  toggle("InvertLook", "Invert look", 8, "ToggleInvertLook"),
                  text("ControlsTitle", "CONTROLS", (0, -32), (400, 40), 28, GOLD),
                  {"name": "Bindings", "components": [rt((-495, -55), (990, 215), (0.5, 0.5), pivot=(0, 1))],
                   "children": [row]},
                  text("Hint", "Click a control to change its key or button", (-110, -290), (760, 36), 20,
                       [0.8, 0.8, 0.85, 1]),
                  button("CloseButton", "CLOSE", (430, -282), (160, 50), P, "SettingsPanel", "Close",
                         color=BUTTON, font=26),
              ]}
    # the rows are laid out from the top-left corner of "Bindings"
    window["children"][8]["components"][0]["anchorMin"] = [0.5, 0.5]
    return {"comment": "The settings panel on its own canvas above every scene's, created once at start-up and kept "
                       "across scenes; shown from the main menu and the pause dialog (starts hidden). "
                       "Generated by tools/menu/make_menu_scene.py.",
            "objects": [{"name": "SettingsCanvas", "layer": 5, "components": [
                {"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5, "sortingOrder": 100}],
                "children": [dict({"name": "SettingsPanel", "components": [stretch(), {"type": "Image", "color": [0, 0, 0, 0.45]},
                        {"type": "SettingsPanel",
                         "musicVolume": f"{P}/Window/MusicVolumeRow/MusicVolume",
                         "effectsVolume": f"{P}/Window/EffectsVolumeRow/EffectsVolume",
                         "lookSensitivity": f"{P}/Window/LookSensitivityRow/LookSensitivity",
                         "fullScreenValue": f"{P}/Window/FullScreenRow/FullScreen/Value",
                         "subtitlesValue": f"{P}/Window/SubtitlesRow/Subtitles/Value",
                         "invertLookValue": f"{P}/Window/InvertLookRow/InvertLook/Value",
                         "bindingRows": f"{P}/Window/Bindings",
                         "hint": f"{P}/Window/Hint"}],
                         "children": [window]}, active=False)]}]}


def scene():
    ninja = {"name": "Ninja", "position": [3.4, 0.2, 3.2], "rotation": [0, 200, 0], "components": [
        {"type": "Rig", "rig": "rigs/hero.json"},
        {"type": "ClipPlayer", "clip": "clips/hero/idle.json", "playAutomatically": True}],
        "children": [
            dict({"prefab": "prefabs/ShieldGrantEffect", "name": "Blessing1", "position": [0, 0.05, 0]}, active=False),
            dict({"prefab": "prefabs/ShieldBubble", "name": "Blessing2", "position": [0, 1, 0]}, active=False),
        ]}
    priest = {"name": "Priest", "position": [-1.6, 0.2, 6.4], "components": [
        {"type": "Rig", "rig": "rigs/civilian.json", "variant": "priest"},
        {"type": "ClipPlayer", "clipSet": "clips/priest", "clip": "clips/priest/walking.json",
         "playAutomatically": True, "wrapModes": [{"clip": "walking", "wrapMode": "Loop"}]},
        {"type": "PriestMenuController", "target": "PriestTarget", "speed": 1.2, "mMainMenu": "Menu",
         "animations": ["Ninja/Blessing1", "Ninja/Blessing2"]}]}
    canvas = {"name": "Canvas", "layer": 5, "components": [
        {"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5}],
        "children": [main_panel(), level_panel()]}
    return {"comment": "The main menu: a dusk courtyard where the priest walks up to the ninja and blesses him, "
                       "behind the main and level-selection panels. Generated by tools/menu/make_menu_scene.py.",
            "objects": [
                {"name": "Settings", "components": [{"type": "RenderSettings", "preset": "dusk", "fog": True,
                                                      "fogStart": 25, "fogEnd": 80}]},
                {"name": "Sun", "rotation": [28, -40, 0], "components": [{"type": "Light", "intensity": 1.0,
                                                                          "shadows": True}]},
                {"name": "MenuCamera", "tag": "MainCamera", "position": [0.6, 2.0, -4.2], "rotation": [2, 12, 0],
                 "components": [{"type": "Camera", "fieldOfView": 50}, {"type": "AudioListener"}]},
                {"prefab": "prefabs/SoundManager"},
                {"name": "Menu", "components": [{"type": "MainMenus", "mainMenu": "Canvas/MainPanel",
                                                 "levelSelectionMenu": "Canvas/LevelSelectionPanel",
                                                 "rateUsBtn": "Canvas/MainPanel/RateUsButton",
                                                 "levels": "Canvas/LevelSelectionPanel/Levels"}],
                 "children": world()},
                ninja,
                {"name": "PriestTarget", "position": [2.9, 0.2, 4.1]},
                priest,
                canvas,
            ]}


def write(path, doc):
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    write("assets/scenes/MainMenu.json", scene())
    write("assets/prefabs/SettingsPanel.json", settings_panel())
