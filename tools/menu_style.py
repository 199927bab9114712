#!/usr/bin/env python3
"""Gives the menus and the in-run HUD of assets/scenes/game.json, and the screen controls of the
popup and service templates, their look: one palette and rounded plates.

The menus and the HUD lie in a plane seen from straight above by the HUD camera: a node's
height (world y) is its depth (0 in view; 1000 and 5000 above the camera, out of view, as the
menus and the power-up meter expect), world x is screen right and world z screen up. The scene
file is where their layout lives; this tool only styles it. Every flat plate there (menu panels, button faces and their rims, the focus
frame, the HUD's backgrounds, pause plate and meter frame) becomes a flat rounded rectangle: a
triangle fan in the node's own space, made for the node's scale so that its corners come out
round on screen. The node keeps its scale, which stays the plate's size, so code and tests that
read a plate's extent from its scale see the same box. Colours come from PALETTE by each
plate's and text's role; nothing else (names, texts, positions, fields) is touched, so running
it again changes nothing. In the templates of screen controls (assets/templates/NoxHUD,
ServiceViews, MoreApps) the panels' tints and the buttons' face colours come from the same
palette; the control drawer rounds their corners itself.

    tools/menu_style.py [ASSETS_FOLDER]
"""
import json
import math
import pathlib
import re
import sys

# The one palette of the screens: every colour below is one of these.
PALETTE = {
    "panel": [0.09, 0.11, 0.19],      # menu panels: deep night blue
    "rim": [0.04, 0.05, 0.09],        # rims under buttons, HUD backgrounds
    "primary": [0.98, 0.55, 0.12],    # the action that goes on: play, resume, play again
    "secondary": [0.13, 0.66, 0.72],  # the way back, the settings' switches, the magnet
    "neutral": [0.33, 0.37, 0.50],    # settings and quit
    "gold": [1.0, 0.82, 0.2],         # titles, the best score, coins, the focus frame
    "card": [0.16, 0.19, 0.29],       # boxes on a panel: the popups' panels, app cards
    "text": [1.0, 1.0, 1.0],
}

# Roles of button faces by button name; a name not listed is secondary.
PRIMARY_BUTTONS = {"Button_TapToPlay", "Button_Resume", "Button_Play"}
NEUTRAL_BUTTONS = {"Button_Settings", "Button_Quit"}

# Corner radius in world units by plate role; segments per quarter circle.
RADIUS = {"panel": 3.2, "face": 1.8, "rim": 2.3, "focus": 3.0, "hud": 1.8, "small": 1.4}
SEGMENTS = 5


def rounded_fan(size_a, size_b, radius, plane):
    """A rounded rectangle of unit size in the node's space (scaled by the node to
    size_a × size_b world units) with round corners of `radius` world units. plane "xz" lies
    flat (y = 0), "xy" stands in the node's x-y plane (z = 0)."""
    radius = min(radius, size_a / 2, size_b / 2)
    ra, rb = radius / size_a, radius / size_b  # the corner radius in unit space, per axis
    corners = [(0.5 - ra, 0.5 - rb, 0.0), (-0.5 + ra, 0.5 - rb, 90.0),
               (-0.5 + ra, -0.5 + rb, 180.0), (0.5 - ra, -0.5 + rb, 270.0)]
    ring = []
    for ca, cb, start in corners:
        for s in range(SEGMENTS + 1):
            t = math.radians(start + 90.0 * s / SEGMENTS)
            ring.append((ca + ra * math.cos(t), cb + rb * math.sin(t)))
    points = [(0.0, 0.0)] + ring

    def place(a, b):
        v = [round(a, 5), 0.0, round(b, 5)] if plane == "xz" else [round(a, 5), round(b, 5), 0.0]
        return v

    vertices = [place(a, b) for a, b in points]
    indices = []
    n = len(ring)
    for i in range(n):
        # Counter-clockwise seen from above (+y) for a flat plate.
        indices += [0, 1 + (i + 1) % n, 1 + i]
    return vertices, indices


def make_round(node, role, plane="xz"):
    scale = node.get("scale", [1, 1, 1])
    a, b = (scale[0], scale[2]) if plane == "xz" else (scale[0], scale[1])
    vertices, indices = rounded_fan(a, b, RADIUS[role], plane)
    for c in node.get("components", []):
        if c["type"] == "MeshRenderer":
            c["shape"] = 4
            c["vertices"] = vertices
            c["indices"] = indices


def set_colour(node, colour):
    for c in node.get("components", []):
        if c["type"] in ("MeshRenderer", "TextLabel"):
            c["color"] = list(PALETTE[colour])


def style_menus(group):
    for menu in group.get("children", []):
        if menu["name"] == "Focus":
            make_round(menu, "focus")
            set_colour(menu, "gold")
            continue
        for part in menu.get("children", []):
            if part["name"] == "Backdrop":
                make_round(part, "panel")
                set_colour(part, "panel")
            elif part["name"] == "Buttons":
                for button in part.get("children", []):
                    name = button["name"]
                    face = ("primary" if name in PRIMARY_BUTTONS else
                            "neutral" if name in NEUTRAL_BUTTONS else "secondary")
                    for piece in button.get("children", []):
                        if piece["name"] == "Face":
                            make_round(piece, "face")
                            set_colour(piece, face)
                        elif piece["name"] == "Edge":
                            make_round(piece, "rim")
                            set_colour(piece, "rim")
                        elif piece["name"] == "Label":
                            set_colour(piece, "text")
            elif part["name"] in ("Title", "Best", "NewBest"):
                set_colour(part, "gold")


def style_hud(group):
    def walk(node):
        name = node["name"]
        if name in ("HUD_Currency_BG", "HUD_Score_BG"):
            make_round(node, "hud", plane="xy")
            set_colour(node, "rim")
        elif name in ("Plate", "MeterFrame"):
            make_round(node, "small")
            set_colour(node, "rim")
        elif name == "HUD_PU_Meter_Bar":
            set_colour(node, "secondary")
        elif name in ("HUD_Currency_Text", "HUDPauseCounter"):
            set_colour(node, "gold")
        elif name in ("HUD_Score_Text", "BarLeft", "BarRight"):
            set_colour(node, "text")
        for child in node.get("children", []):
            walk(child)

    walk(group)


# Screen controls by node name: panels behind a popup's or screen's content, and buttons.
PANELS = {"Panel": "panel", "IconFrame": "panel", "MorePopup": "panel", "AppCard": "card"}
BUTTONS = {"ButtonOK": "primary", "Install": "primary", "ButtonCancel": "neutral",
           "Close": "neutral", "BtnClose": "neutral", "ButtonRate": "secondary",
           "Leaderboard": "secondary", "Achievements": "secondary", "BtnMoreApps": "secondary"}
# The drawer's icons (ScreenButton's Icon values) on buttons that open a screen.
ICONS = {"Leaderboard": 1, "Achievements": 2, "BtnMoreApps": 3}
TEMPLATE_FOLDERS = ("NoxHUD", "ServiceViews", "MoreApps")


def colour_text(rgb):
    return "[" + ", ".join(str(v) for v in rgb) + "]"


def style_template(text):
    """The template's text with the palette's colours on its panels and buttons. The templates
    are written by hand, so only the colour values are put in; their layout stays."""
    head = r'("name":\s*"{}",[^\[{{]*?"components":\s*\[\s*\{{\s*"type":\s*"{}")'
    for name, role in PANELS.items():
        text = re.sub(head.format(re.escape(name), "ScreenImage") + r'([^}]*?"tint":\s*)\[[^\]]*\]',
                      lambda m: m.group(1) + m.group(2) + colour_text(PALETTE[role]), text)
    for name, role in BUTTONS.items():
        icon = f', "icon": {ICONS[name]}' if name in ICONS else ""
        text = re.sub(head.format(re.escape(name), "ScreenButton") +
                      r'(,\s*"color":\s*\[[^\]]*\])?(,\s*"icon":\s*\d+)?',
                      lambda m: m.group(1) + ', "color": ' + colour_text(PALETTE[role]) + icon,
                      text)
    return text


def main():
    assets = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "assets")
    path = assets / "scenes" / "game.json"
    scene = json.loads(path.read_text())
    for node in scene["nodes"]:
        if node["name"] == "MenuGroup":
            style_menus(node)
        elif node["name"] == "HUDMainGroup":
            style_hud(node)
    path.write_text(json.dumps(scene, indent=1) + "\n")
    for folder in TEMPLATE_FOLDERS:
        for template in sorted((assets / "templates" / folder).glob("*.json")):
            text = template.read_text()
            styled = style_template(text)
            json.loads(styled)  # still one JSON document
            if styled != text:
                template.write_text(styled)


if __name__ == "__main__":
    main()
