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
it again changes nothing. Every menu button also gets an icon left of its label: a flat shape
drawn here from a few polygons, arcs and bars (no picture files), in the labels' colour, on an
"Icon" child made or remade by this tool; the label moves right to stay centred in the room
the icon leaves. In the templates of screen controls (assets/templates/NoxHUD,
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


# Icon drawing. Each icon is drawn in a unit square (-0.5..0.5 on x, screen right, and on z,
# screen up) as a list of triangles; the Icon node's scale makes it its size on the button.
def _front(tri):
    """The triangle wound like the plates: clockwise in (x, z), which faces up (+y) here."""
    (ax, az), (bx, bz), (cx, cz) = tri
    return tri if (bx - ax) * (cz - az) - (bz - az) * (cx - ax) < 0 else (tri[0], tri[2], tri[1])


def polygon(points):
    """A convex polygon, as a fan."""
    return [_front((points[0], points[i], points[i + 1])) for i in range(1, len(points) - 1)]


def rect(x0, z0, x1, z1):
    return polygon([(x0, z0), (x1, z0), (x1, z1), (x0, z1)])


def bar(x0, z0, x1, z1, width):
    """A straight stroke of that width from one end to the other."""
    dx, dz = x1 - x0, z1 - z0
    length = math.hypot(dx, dz)
    nx, nz = -dz / length * width / 2, dx / length * width / 2
    return polygon([(x0 + nx, z0 + nz), (x1 + nx, z1 + nz), (x1 - nx, z1 - nz), (x0 - nx, z0 - nz)])


def arc(cx, cz, inner, outer, start, end, steps=16):
    """A ring, or a part of one from `start` to `end` degrees (0 is +x, counter-clockwise)."""
    tris = []
    for i in range(steps):
        a0 = math.radians(start + (end - start) * i / steps)
        a1 = math.radians(start + (end - start) * (i + 1) / steps)
        p = [(cx + r * math.cos(a), cz + r * math.sin(a)) for r, a in
             ((inner, a0), (outer, a0), (outer, a1), (inner, a1))]
        tris += polygon(p)
    return tris


def disc(cx, cz, r, steps=16):
    return polygon([(cx + r * math.cos(2 * math.pi * i / steps),
                     cz + r * math.sin(2 * math.pi * i / steps)) for i in range(steps)])


def speaker():
    return rect(-0.45, -0.13, -0.25, 0.13) + polygon([(-0.25, -0.13), (0.0, -0.34), (0.0, 0.34),
                                                       (-0.25, 0.13)])


def icon_play():
    return polygon([(-0.3, -0.42), (0.42, 0.0), (-0.3, 0.42)])


def icon_help():
    # "?" in strokes: a hook of an arc, a stem and a dot.
    return (arc(0.0, 0.17, 0.13, 0.3, -90, 200) + bar(0.0, -0.14, 0.0, 0.05, 0.17) +
            disc(0.0, -0.37, 0.1))


def icon_gear():
    tris = arc(0.0, 0.0, 0.14, 0.32, 0, 360, 24)
    for k in range(8):
        a = math.radians(45 * k)
        c, s_ = math.cos(a), math.sin(a)
        tris += bar(0.26 * c, 0.26 * s_, 0.46 * c, 0.46 * s_, 0.17)
    return tris


def icon_power():
    return arc(0.0, -0.05, 0.27, 0.4, 120, 420, 20) + bar(0.0, -0.02, 0.0, 0.46, 0.13)


def icon_home():
    return (polygon([(-0.46, 0.02), (0.0, 0.44), (0.46, 0.02)]) + rect(-0.32, -0.42, -0.08, 0.05) +
            rect(0.08, -0.42, 0.32, 0.05) + rect(-0.08, -0.1, 0.08, 0.05))


def icon_back():
    return polygon([(-0.46, 0.0), (-0.05, 0.4), (-0.05, -0.4)]) + rect(-0.1, -0.13, 0.44, 0.13)


def icon_again():
    # A round arrow: most of a ring with its head at the end.
    tris = arc(0.0, 0.0, 0.24, 0.38, 100, 400, 20)
    a = math.radians(100)
    tip = (0.31 * math.cos(a), 0.31 * math.sin(a))
    return tris + polygon([(tip[0] - 0.05, tip[1] + 0.22), (tip[0] - 0.05, tip[1] - 0.22),
                           (tip[0] - 0.3, tip[1])])


def icon_effects():
    # A speaker and a spark beside it.
    return speaker() + bar(0.12, 0.0, 0.46, 0.0, 0.09) + bar(0.29, -0.17, 0.29, 0.17, 0.09) + \
        bar(0.17, -0.12, 0.41, 0.12, 0.07) + bar(0.17, 0.12, 0.41, -0.12, 0.07)


def icon_music():
    # Two notes joined by a beam.
    return (disc(-0.25, -0.28, 0.14) + disc(0.23, -0.2, 0.14) + bar(-0.13, -0.28, -0.13, 0.38, 0.08) +
            bar(0.35, -0.2, 0.35, 0.46, 0.08) + bar(-0.13, 0.34, 0.35, 0.42, 0.14))


def icon_volume():
    return speaker() + arc(0.0, 0.0, 0.16, 0.25, -45, 45, 8) + arc(0.0, 0.0, 0.33, 0.42, -50, 50, 10)


def icon_frame_rate():
    # Three rising bars.
    return rect(-0.42, -0.42, -0.18, -0.1) + rect(-0.12, -0.42, 0.12, 0.12) + \
        rect(0.18, -0.42, 0.42, 0.42)


def icon_shake():
    # A camera between two pairs of tremor strokes.
    return (rect(-0.24, -0.2, 0.24, 0.16) + rect(-0.08, 0.16, 0.08, 0.24) +
            bar(-0.36, -0.2, -0.36, 0.16, 0.07) + bar(-0.46, -0.14, -0.46, 0.1, 0.06) +
            bar(0.36, -0.2, 0.36, 0.16, 0.07) + bar(0.46, -0.14, 0.46, 0.1, 0.06))


# The icon of each menu button, by menu and button name.
ICONS_3D = {
    ("MainMenu", "Button_TapToPlay"): icon_play, ("MainMenu", "Button_Instructions"): icon_help,
    ("MainMenu", "Button_Settings"): icon_gear, ("MainMenu", "Button_Quit"): icon_power,
    ("PauseMenu", "Button_Resume"): icon_play, ("PauseMenu", "Button_Settings"): icon_gear,
    ("PauseMenu", "Button_Back"): icon_home, ("GameOver", "Button_Play"): icon_again,
    ("GameOver", "Button_Back"): icon_home, ("Instructions", "Button_Back"): icon_back,
    ("Settings", "Button_Effects"): icon_effects, ("Settings", "Button_Music"): icon_music,
    ("Settings", "Button_Volume"): icon_volume, ("Settings", "Button_FrameRate"): icon_frame_rate,
    ("Settings", "Button_Shake"): icon_shake, ("Settings", "Button_Back"): icon_back,
}
# The icon's size and its margin from the face's left edge, as parts of the face's depth.
ICON_SIZE, ICON_MARGIN = 0.6, 0.22
ICON_LIFT = 0.7  # above the face, under the label (0.8)


def add_icon(button, draw):
    pieces = {p["name"]: p for p in button.get("children", [])}
    face, label = pieces.get("Face"), pieces.get("Label")
    if not face or not label:
        return
    width, _, depth = face.get("scale", [1, 1, 1])
    size, margin = ICON_SIZE * depth, ICON_MARGIN * depth
    left = -width / 2 + margin
    vertices, indices, known = [], [], {}
    for tri in draw():
        for x, z in tri:
            key = (round(x, 4), round(z, 4))
            if key not in known:
                known[key] = len(vertices)
                vertices.append([key[0], 0.0, key[1]])
            indices.append(known[key])
    icon = {"name": "Icon", "layer": 5, "position": [round(left + size / 2, 4), ICON_LIFT, 0],
            "scale": [round(size, 4), 1, round(size, 4)],
            "components": [{"type": "MeshRenderer", "shape": 4, "color": list(PALETTE["text"]),
                            "vertices": vertices, "indices": indices}]}
    if "Icon" in pieces:
        button["children"][button["children"].index(pieces["Icon"])] = icon
    else:
        button["children"].append(icon)
    # The label is centred in the room right of the icon.
    label_x = round((left + size + width / 2 - margin) / 2, 4)
    label["position"] = [label_x] + label.get("position", [0, 0.8, 0])[1:]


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
                    if (menu["name"], name) in ICONS_3D:
                        add_icon(button, ICONS_3D[(menu["name"], name)])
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
