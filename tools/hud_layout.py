#!/usr/bin/env python3
"""Writes the menus and the in-run HUD into assets/scenes/game.json.

The HUD is a plane seen from above: the HUD camera hangs over it looking straight down, so a
node's height (world y) is its depth. Height 0 is in view, 1000 and 5000 are above the camera
and out of it, as the menus and the power-up meter expect. World x is screen right, world z
screen up. The camera keeps a half width of 43 units; the score, currency and pause groups
are turned so that their own x axis runs along the screen's vertical, which is where the
menus' aspect-ratio shift moves them.
"""
import json
import pathlib
import sys

HUD = 5          # drawn by the HUD camera only
FACE_UP = [90, 0, 0]   # text and plates face the camera above

WHITE = [1, 1, 1]
INK = [0.08, 0.09, 0.12]
ORANGE = [0.98, 0.55, 0.12]
GOLD = [1.0, 0.82, 0.2]
TEAL = [0.15, 0.7, 0.75]
PANEL = [0.1, 0.12, 0.18]


def mesh(shape, color, **extra):
    c = {"type": "MeshRenderer", "shape": shape, "color": color}
    c.update(extra)
    return c


def label(name, text, size, color, pos, euler=FACE_UP, anchor=4):
    return {"name": name, "layer": HUD, "position": pos, "euler": euler,
            "components": [{"type": "TextLabel", "text": text, "characterSize": size,
                            "color": color, "alignment": 1, "anchor": anchor}]}


def plate(name, size, color, pos, shape=0):
    """A flat box of size (x across, z up) lying in the HUD plane."""
    return {"name": name, "layer": HUD, "position": pos,
            "scale": [size[0], 0.5, size[1]], "components": [mesh(shape, color)]}


def button(name, text, z, width=34, color=ORANGE):
    # The collider is the button node itself (layer 0, seen by the tap ray); its face and label
    # are children on the HUD layer, so that a hit always names the button.
    return {"name": name, "layer": 0, "position": [0, 0, z],
            "components": [{"type": "BoxCollider", "size": [width, 1, 8]}],
            "children": [plate("Face", [width, 8], color, [0, 0, 0]),
                         plate("Edge", [width + 1.2, 9.2], INK, [0, -0.6, 0]),
                         label("Label", text, 4.2, WHITE, [0, 0.8, 0])]}


# Button rows. A button that leads to another menu never lies where that menu has one, so a
# press still held when the next menu appears does not go on to press it.
ROW_FIRST, ROW_SECOND, ROW_BACK = 4, -7, -18


def menu(name, title, buttons, extra=()):
    children = [plate("Backdrop", [80, 47], PANEL, [0, -2, -1]),
                label("Title", title, 7, GOLD, [0, 1, 16])]
    children += list(extra)
    children.append({"name": "Buttons", "layer": 0, "children": buttons})
    return {"name": name, "layer": HUD, "position": [0, 1000, 0], "children": children}


def instructions_lines():
    lines = ["Swipe, or use the arrow keys / WASD:",
             "left or right: change lane",
             "up: jump      down: duck",
             "down in the air: dive",
             "tap II, P or Esc: pause"]
    return [label(f"Line{i}", t, 2.6, WHITE, [0, 1, 9 - 4 * i]) for i, t in enumerate(lines)]


def menus():
    return {"name": "MenuGroup", "position": [0, 0, -20000],
            "components": [{"type": "MenuScript"}],
            "children": [
                menu("MainMenu", "GETAWAY",
                     [button("Button_TapToPlay", "Tap to play", ROW_FIRST),
                      button("Button_Instructions", "How to play", ROW_SECOND, color=TEAL)],
                     [label("Subtitle", "Run. Don't get caught.", 3, WHITE, [0, 1, 11])]),
                menu("PauseMenu", "PAUSED",
                     [button("Button_Back", "Main menu", ROW_BACK, color=TEAL),
                      button("Button_Resume", "Resume", ROW_FIRST)]),
                menu("GameOver", "BUSTED!",
                     [button("Button_Back", "Main menu", ROW_BACK, color=TEAL),
                      button("Button_Play", "Play again", ROW_FIRST)]),
                menu("Instructions", "HOW TO PLAY",
                     [button("Button_Back", "Back", ROW_BACK, width=24, color=TEAL)],
                     instructions_lines()),
            ]}


def group(name, pos, yaw, children):
    return {"name": name, "layer": HUD, "position": pos, "euler": [0, yaw, 0], "children": children}


# Children of a group turned by yaw 90 (own x pointing down the screen) that must read upright.
UPRIGHT_IN_90 = [90, -90, 0]
UPRIGHT_IN_M90 = [90, 90, 0]


def counter_group(name, text_name, bg_name, text_color, x, icon):
    # Positions inside a yaw-90 group: (gx, gy, gz) lands at world offset (gz, gy, -gx).
    children = [
        {"name": bg_name, "layer": HUD, "position": [0, 0, 0], "euler": UPRIGHT_IN_90,
         "scale": [24, 8, 1], "components": [mesh(0, INK)]},
        label(text_name, "0", 5, text_color, [0, 1, 3], UPRIGHT_IN_90, anchor=4),
    ]
    if icon:
        children.append({"name": "Icon", "layer": HUD, "position": [0, 1, -8.5],
                         "euler": [0, 45, 0], "scale": [3.4, 1, 3.4],
                         "components": [mesh(0, GOLD)]})
    return group(name, [x, 0, 64], 90, children)


def hud():
    pause = group("HUDPause", [34, 0, 64], -90, [
        # Inside a yaw -90 group: (gx, gy, gz) lands at world offset (-gz, gy, gx).
        {"name": "Plate", "layer": HUD, "scale": [8, 0.5, 8], "components": [mesh(0, INK)]},
        {"name": "BarLeft", "layer": HUD, "position": [0, 1, 1.3], "scale": [5, 0.5, 1.4],
         "components": [mesh(0, WHITE)]},
        {"name": "BarRight", "layer": HUD, "position": [0, 1, -1.3], "scale": [5, 0.5, 1.4],
         "components": [mesh(0, WHITE)]},
    ])
    meter = {"name": "HUDPUMeter", "layer": HUD, "position": [0, 4900, 52], "children": [
        plate("MeterFrame", [30, 4], INK, [0, -1, 0]),
        label("MeterLabel", "MAGNET", 2.4, TEAL, [0, 1, 3.6]),
        {"name": "HUD_PU_Meter_Bar_Parent", "layer": HUD, "position": [-14, 0, 0], "children": [
            {"name": "HUD_PU_Meter_Bar", "layer": HUD, "position": [14, 0.5, 0],
             "scale": [28, 0.5, 2.6], "components": [mesh(0, TEAL)]}]}]}
    return {"name": "HUDMainGroup", "position": [0, 0, -20000], "children": [
        {"name": "HUDCamera", "position": [0, 200, 0], "euler": [90, 0, 0],
         "components": [{"type": "Camera", "orthographic": True, "orthographicSize": 76,
                         "orthographicHalfWidth": 43, "nearClip": 0.3, "farClip": 1000,
                         "cullingMask": 1 << HUD, "depth": 1, "clearDepthOnly": True}]},
        {"name": "HUDGroup", "layer": HUD, "position": [0, 1000, 0], "children": [
            counter_group("HUDCurrencyGroup", "HUD_Currency_Text", "HUD_Currency_BG", GOLD, -27, True),
            counter_group("HUDScoreGroup", "HUD_Score_Text", "HUD_Score_BG", WHITE, 6, False),
            pause]},
        label("HUDPauseCounter", "", 22, GOLD, [0, 10, 0]),
        meter,
    ]}


def main():
    path = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "assets/scenes/game.json")
    scene = json.loads(path.read_text())
    replaced = {"MenuGroup": menus(), "HUDMainGroup": hud()}
    scene["nodes"] = [replaced.get(n["name"], n) for n in scene["nodes"]]
    for name, node in replaced.items():
        if not any(n["name"] == name for n in scene["nodes"]):
            scene["nodes"].append(node)
    path.write_text(json.dumps(scene, indent=1) + "\n")


if __name__ == "__main__":
    main()
