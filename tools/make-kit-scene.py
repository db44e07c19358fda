#!/usr/bin/env python3
"""Writes the content of the gameplay scene "GamePlay": the six active-ragdoll
characters (one per carousel character, on the layers "Player" and "Player1"),
the 40 mission stages, the scene itself (its screen taken from
"GamePlay Puppet") and one solution track per mission.

  tools/make-kit-scene.py        (from the repository root)

Stages are described below as small recipes; every coordinate is a stage
coordinate (world x, y on the plane z = 0), and so are the tracks.
"""
import copy
import runpy
import json
import math
import os
import types

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
A = os.path.join(ROOT, "assets")

CHARS = [  # name, colour, scale: the carousel's characters
    ("Classic", [0.95, 0.75, 0.55], 1.0),
    ("Brute", [0.85, 0.25, 0.2], 1.1),
    ("Slim", [0.3, 0.6, 0.95], 0.9),
    ("Zombie", [0.45, 0.8, 0.35], 1.0),
    ("Kid", [0.98, 0.85, 0.2], 0.85),
    ("Giant", [0.6, 0.4, 0.85], 1.15),
]

# Limbs: name, parent path, centre (at scale 1, from the character's feet), size, mass, anchor (top of the limb).
LIMBS = [
    ("Hips", None, (0, 1.0, 0), (0.46, 0.3, 0.3), 3.0),
    ("LegL", "Hips", (-0.12, 0.5, 0), (0.18, 0.68, 0.2), 1.5),
    ("LegR", "Hips", (0.12, 0.5, 0), (0.18, 0.68, 0.2), 1.5),
    ("Torso", "Hips", (0, 1.41, 0), (0.52, 0.5, 0.3), 3.0),
    ("Head", "Hips/Torso", (0, 1.88, 0), (0.46, 0.4, 0.36), 1.0),
    ("ArmL", "Hips/Torso", (-0.34, 1.36, 0), (0.14, 0.55, 0.14), 0.8),
    ("ArmR", "Hips/Torso", (0.34, 1.36, 0), (0.14, 0.55, 0.14), 0.8),
]
LIMB_POS = {n: c for n, _, c, _, _ in LIMBS}
LIMB_PATH = {}
for n, p, *_ in LIMBS:
    LIMB_PATH[n] = n if p is None else p + "/" + n

RAGDOLL_FORCE = 6.0


def r3(v):
    return [round(x, 4) for x in v]


def dress(index):
    """The clothes colours of carousel character `index`, as its gameplay prefab
    (the puppet scene's) dresses it."""
    prefab = json.load(open(os.path.join(A, "prefabs", "characters", "Character%d.json" % index)))
    for child in prefab["object"]["children"]:
        for c in child.get("components", []):
            if c["type"] == "PuppetBuilder":
                return c
    raise SystemExit("Character%d.json has no PuppetBuilder" % index)


def character(index, layer):
    name, colour, s = CHARS[index]
    outfit = dress(index)
    dark = {"name": "KitDead", "color": [0.35, 0.35, 0.4]}
    objs = {}

    def mat(part, key):
        return {"name": "Kit%s%s" % (name, part), "color": outfit[key][:3]}

    part = piece  # a drawn part without collider or body, as a prop's

    extras = outfit.get("extras", [])
    accent = mat("Accent", "accentColor")
    metal = {"name": "KitMetal", "color": [0.58, 0.6, 0.64]}
    horn = {"name": "KitHorn", "color": [0.96, 0.92, 0.8]}
    lens = {"name": "KitLenses", "color": [0.08, 0.1, 0.14]}

    def head_extras(w, h, d):
        """What the character wears on its head, as its gameplay puppet wears it
        (PuppetLook): the places and sizes are in the head's radii, front toward
        the camera (-z)."""
        rx, ry, rz = w / 2.28, h * 1.1 / 2.54, d / 2.28

        def at(x, y, z):
            return [x * rx, y * ry, -z * rz]

        def size(x, y, z):
            return [x * rx, y * ry, z * rz]

        out = []
        style = outfit.get("hair", "short")
        if style == "messy":
            for tx, ty, tilt in ((-0.55, 1.35, -20), (0, 1.5, 0), (0.55, 1.35, 20), (0.25, 1.25, 35)):
                out.append(part("Tuft", "Cone", mat("Hair", "hairColor"), at(tx, ty, -0.2), size(0.6, 0.8, 0.6),
                                [0, 0, -tilt]))
        if style == "long":
            out.append(part("HairBack", "RoundedBox", mat("Hair", "hairColor"), at(0, -0.3, -0.82),
                            size(2.2, 2.1, 0.75)))
        if outfit.get("face") in ("grim", "zombie"):  # brows tilted down toward the nose: a frown
            for side in (-1, 1):
                out.append(part("Brow", "RoundedBox", mat("Hair", "hairColor"), at(side * 0.41, 0.62, 0.98),
                                size(0.55, 0.12, 0.14), [0, 0, side * 16]))
        if "beard" in extras:
            out.append(part("Beard", "RoundedBox", mat("Hair", "hairColor"), at(0, -0.7, 0.55), size(1.85, 1.3, 1.1)))
        if "glasses" in extras:
            for side in (-1, 1):
                out.append(part("Lens", "Cylinder", lens, at(side * 0.42, 0.24, 1.12), size(0.62, 0.04, 0.62),
                                [90, 0, 0]))
            out.append(part("Bridge", "Box", lens, at(0, 0.3, 1.12), size(0.3, 0.07, 0.07)))
        if "cap" in extras:
            out.append(part("Cap", "Sphere", accent, at(0, 0.9, 0), size(2.42, 1.46, 2.42)))
            out.append(part("Brim", "RoundedBox", accent, at(0, 0.74, 1.12), size(1.85, 0.22, 1.2)))
        if "beanie" in extras:
            out.append(part("Beanie", "Sphere", accent, at(0, 0.86, 0), size(2.38, 1.5, 2.38)))
            out.append(part("Stalk", "Cylinder", metal, at(0, 1.68, 0), size(0.16, 0.14, 0.16)))
            out.append(part("Propeller", "RoundedBox", mat("Shirt", "color"), at(0, 1.84, 0), size(2.3, 0.09, 0.34),
                            [0, 20, 0]))
        if "horns" in extras:
            out.append(part("Helmet", "Sphere", metal, at(0, 0.8, 0), size(2.52, 1.56, 2.52)))
            out.append(part("HelmetBand", "Cylinder", accent, at(0, 0.3, 0), size(2.56, 0.12, 2.56)))
            for side in (-1, 1):
                out.append(part("Horn", "Cone", horn, at(side * 1.25, 1.05, 0), size(0.46, 1.25, 0.46),
                                [0, 0, -side * 55]))
        return out

    def looks(n, size):
        """The limb's drawn parts, smooth and in the character's clothes: shirt on
        the torso and arms, trousers on the hips and legs, skin on the head and
        hands, shoes under the legs, hair and a face on the head."""
        w, h, d = size
        if n == "Head":
            # A bigger drawn head (the kid's) grows upward, off the shoulders; the collider stays.
            hs = outfit.get("headScale", 1.0)
            w, h, d = w * hs, h * hs, d * hs
            lift = (hs - 1) * size[1] * 0.5
            out = [part("Look", "Sphere", mat("Skin", "skinColor"), [0, 0, 0], [w, h * 1.1, d])]
            if outfit.get("hair", "short") != "none":
                out.append(part("Hair", "Sphere", mat("Hair", "hairColor"), [0, h * 0.22, d * 0.06],
                                [w * 1.04, h * 0.7, d * 1.02]))
            for side in (-1, 1):  # eyes on the face, which looks at the camera (-z)
                out.append(part("Eye", "SmallSphere", {"name": "KitEyes", "color": [0.1, 0.1, 0.12]},
                                [side * w * 0.2, h * 0.04, -d * 0.48], [w * 0.14, w * 0.14, 0.04]))
            mouth_z = -d * (0.58 if "beard" in extras else 0.5)  # in front of a beard
            out.append(part("Mouth", "Box", {"name": "KitMouth", "color": [0.55, 0.2, 0.2]},
                            [0, -h * 0.24, mouth_z], [w * 0.3, h * 0.05, 0.02]))
            out += head_extras(w, h, d)
            for o in out:
                o["position"][1] = round(o["position"][1] + lift, 4)
            return out
        if n == "Torso":
            out = [part("Look", "RoundedBox", mat("Shirt", "color"), [0, 0, 0], size)]
            if "tie" in extras:
                front = -(d * 0.5 + 0.01)
                out.append(part("Tie", "RoundedBox", accent, [0, -h * 0.04, front], [w * 0.12, h * 0.8, 0.02]))
                out.append(part("TieKnot", "SmallSphere", accent, [0, h * 0.38, front], [w * 0.11, w * 0.09, 0.03]))
            return out
        if n.startswith("Arm"):
            if "sleeves" in extras:  # long sleeves down to the hand
                out = [part("Look", "RoundedBox", mat("Shirt", "color"), [0, h * 0.1, 0], [w, h * 0.8, d])]
            else:  # short sleeves, bare forearms
                out = [part("Look", "RoundedBox", mat("Shirt", "color"), [0, h * 0.28, 0], [w * 1.08, h * 0.44, d * 1.08]),
                       part("Forearm", "RoundedBox", mat("Skin", "skinColor"), [0, -h * 0.08, 0], [w * 0.9, h * 0.44, d * 0.9])]
            out.append(part("Hand", "Sphere", mat("Skin", "skinColor"), [0, -h * 0.4, 0], [w * 1.1, w * 1.1, w * 1.1]))
            if "pads" in extras:
                out.append(part("Pad", "Sphere", accent, [0, h * 0.46, 0], [w * 1.9, w * 1.2, w * 1.9]))
            return out
        if n.startswith("Leg"):
            if "shorts" in extras:  # trousers to the knee, bare shins
                legs = [part("Look", "RoundedBox", mat("Pants", "pantsColor"), [0, h * 0.27, 0], [w * 1.06, h * 0.46, d * 1.06]),
                        part("Shin", "RoundedBox", mat("Skin", "skinColor"), [0, -h * 0.15, 0], [w * 0.86, h * 0.44, d * 0.86])]
            else:
                legs = [part("Look", "RoundedBox", mat("Pants", "pantsColor"), [0, h * 0.06, 0], [w, h * 0.88, d])]
            return legs + [part("Shoe", "RoundedBox", mat("Shoe", "shoeColor"), [0, -h * 0.44, -d * 0.15],
                                [w * 1.1, h * 0.14, d * 1.4])]
        return [part("Look", "RoundedBox", mat("Pants", "pantsColor"), [0, 0, 0], size)]

    def limb(n, parent, centre, size, mass):
        pc = LIMB_POS[parent.split("/")[-1]] if parent else (0, 0, 0)
        local = [(centre[k] - pc[k]) * s for k in range(3)]
        size = [x * s for x in size]
        joint = {"type": "ConfigurableJoint", "anchor": r3([0, size[1] / 2, 0])}
        if parent:
            joint["connectedBody"] = parent
            joint.update({"xMotion": 0, "yMotion": 0, "zMotion": 0})  # Locked
        else:
            joint["anchor"] = [0, 0, 0]
        o = {
            "name": n, "layer": layer, "position": r3(local),
            "components": [
                {"type": "Rigidbody", "mass": round(mass * s, 3)},  # light giants: one track plays every character
                {"type": "BoxCollider", "size": r3(size)},
                joint,
                {"type": "LimbJoint"},
                {"type": "CollisionCheck", "RagdollForce": RAGDOLL_FORCE},
            ],
            "children": looks(n, size),
        }
        objs[n] = o
        if parent:
            objs[parent.split("/")[-1]].setdefault("children", []).append(o)
        return o

    for n, p, c, sz, m in LIMBS:
        limb(n, p, c, sz, m)
    # The death effects ride on the hips, so they go off where the body is.
    objs["Hips"]["children"] += [
        {"name": "DeathBurst", "active": False, "components": [{"type": "ParticleSystem", "effect": "Explosion"}]},
        {"name": "Sparks", "position": [0, 0.3 * s, 0],
         "components": [{"type": "ParticleSystem", "effect": "ElectricSpark", "playOnAwake": False}]}]
    player = layer == "Player"
    dragger = {"type": "DragRigidbody" if player else "DragPlayer",
               "activeRbController": {"ref": "", "component": "KitCharacterController"},
               "spring": 140, "damper": 6, "distance": 0.2}
    if player:
        dragger["mask"] = -1
    root = {
        "name": ("Kit" if player else "KitB") + name,
        "layer": layer,
        "components": [
            {"type": "KitCharacterController", "explosiveparticle": "Hips/DeathBurst",
             "electricParticle": ["Hips/Sparks"]},
            {"type": "ColliderSwitch", "deathMaterial": dark},
            {"type": "LineRenderer", "startColor": [1, 1, 1, 1], "endColor": [1, 0.9, 0.3, 1]},
            dragger,
        ],
        "children": [objs["Hips"]],
    }
    return {"object": root}


def limb_height(index, n):
    return LIMB_POS[n][1] * CHARS[index][2]


def write(path, data):
    full = os.path.join(A, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


# ---- stages -------------------------------------------------------------

def prop(name, x, y, **kw):
    o = {"prefab": "prefabs/props/%s.json" % name, "position": r3([x, y, 0])}
    o.update(kw)
    return o


def piece(name, mesh, material, position, scale, rotation=None):
    """One drawn part of a prop, without collider or body."""
    o = {"name": name, "position": r3(position), "scale": r3(scale),
         "components": [{"type": "MeshRenderer", "mesh": mesh, "material": material}]}
    if rotation:
        o["rotation"] = r3(rotation)
    return o


def shade(colour, f):
    return [round(min(1.0, c * f), 3) for c in colour[:3]]


STEEL = {"name": "KitSteel", "color": [0.45, 0.47, 0.52]}
DARK_STEEL = {"name": "KitDarkSteel", "color": [0.22, 0.23, 0.26]}


# What each of the stages' own props looks like, by its name: smooth engine
# meshes in the prop's colours, so a balloon reads as a balloon and a beam as a
# girder. The collider stays the prop's box; none of these parts collides.
def balloon_look(name, w, h, colour):
    skin = {"name": name, "color": colour}
    return [piece("Look", "Sphere", skin, [0, h * 0.08, 0], [w, h * 1.15, w]),
            piece("Shine", "SmallSphere", {"name": "KitBalloonShine", "color": [1, 1, 1]},
                  [-w * 0.18, h * 0.3, -w * 0.38], [w * 0.16, h * 0.2, w * 0.08]),
            piece("Knot", "Cone", {"name": name + "Knot", "color": shade(colour, 0.8)},
                  [0, -h * 0.53, 0], [w * 0.2, h * 0.14, w * 0.2], [180, 0, 0]),
            piece("String", "Cylinder", {"name": "KitString", "color": [0.92, 0.92, 0.88]},
                  [0, -h * 1.05, 0], [0.015, h * 0.45, 0.015])]


def hook_look(name, w, h, colour):
    return [piece("Look", "RoundedBox", DARK_STEEL, [0, h * 0.35, 0], [w * 1.6, h * 0.3, w * 1.2]),
            piece("Shank", "Cylinder", STEEL, [0, 0, 0], [w * 0.25, h * 0.3, w * 0.25]),
            piece("Eye", "Sphere", STEEL, [0, -h * 0.35, 0], [w * 0.5, h * 0.5, w * 0.5])]


def strands_look(name, w, h, colour):
    rope = {"name": name, "color": colour}
    out = [piece("Look", "Cylinder", rope, [0, 0, 0], [0.07, h / 2, 0.07])]
    for k in range(1, int(h / 0.35)):  # the twists of the strands
        out.append(piece("Twist", "SmallSphere", {"name": name + "Twist", "color": shade(colour, 0.8)},
                         [0, -h / 2 + k * 0.35, 0], [0.085, 0.06, 0.085]))
    return out


def spinner_look(name, w, h, colour):
    blade = {"name": name, "color": colour}
    return [piece("Look", "RoundedBox", blade, [0, 0, 0], [w, h, 0.3]),
            piece("Edge", "RoundedBox", {"name": name + "Edge", "color": [0.85, 0.85, 0.8]}, [0, h * 0.42, 0],
                  [w * 0.98, h * 0.18, 0.32]),
            piece("Hub", "Cylinder", STEEL, [0, 0, 0], [h * 1.6, 0.2, h * 1.6], [90, 0, 0]),
            piece("Bolt", "SmallSphere", DARK_STEEL, [0, 0, -0.2], [h * 0.5, h * 0.5, 0.1])]


def girder_look(name, w, h, colour):
    steel = {"name": name, "color": colour}
    out = [piece("Look", "Box", steel, [0, 0, 0], [w, h * 0.6, 0.16]),
           piece("FlangeTop", "RoundedBox", steel, [0, h * 0.42, 0], [w, h * 0.16, 0.6]),
           piece("FlangeBottom", "RoundedBox", steel, [0, -h * 0.42, 0], [w, h * 0.16, 0.6])]
    for k in range(4):
        out.append(piece("Rivet", "SmallSphere", DARK_STEEL, [-w * 0.375 + k * w * 0.25, 0, -0.09],
                         [0.07, 0.07, 0.04]))
    return out


def platform_look(name, w, h, colour):
    deck = {"name": name, "color": colour}
    out = [piece("Look", "RoundedBox", deck, [0, h * 0.15, 0], [w, h * 0.6, 1.0]),
           piece("Stripe", "Box", {"name": name + "Stripe", "color": [0.98, 0.8, 0.2]}, [0, h * 0.15, -0.5],
                 [w * 0.9, h * 0.14, 0.02]),
           piece("Frame", "Box", DARK_STEEL, [0, -h * 0.25, 0], [w * 0.9, h * 0.25, 0.8])]
    for k in (-1, 0, 1):
        out.append(piece("Wheel", "Cylinder", DARK_STEEL, [k * w * 0.35, -h * 0.38, 0], [h * 0.3, 0.45, h * 0.3],
                         [90, 0, 0]))
    return out


def ledge_look(name, w, h, colour):
    stone = {"name": name, "color": colour}
    out = [piece("Look", "Box", stone, [0, -0.06, 0], [w, h - 0.12, 1.0]),
           piece("Turf", "RoundedBox", {"name": name + "Turf", "color": [0.36, 0.55, 0.3]}, [0, h / 2 - 0.08, 0],
                 [w * 1.04, 0.18, 1.06])]
    for row in range(1, int(h / 0.4) + 1):  # mortar lines across the front
        out.append(piece("Mortar", "Box", {"name": name + "Mortar", "color": shade(colour, 0.75)},
                         [0, -h / 2 + row * 0.4, -0.505], [w * 0.96, 0.03, 0.01]))
    return out


LOOKS = {"Balloon": balloon_look, "Drifter": balloon_look, "Hook": hook_look, "Rope": strands_look,
         "Spinner": spinner_look, "Beam": girder_look, "Platform": platform_look, "Ledge": ledge_look}


def box(name, x, y, w, h, colour, layer=None, mass=0, comps=(), **kw):
    look = LOOKS.get(name)
    looks = look(name, w, h, colour) if look else [{"name": "Look", "scale": r3([w, h, 1]), "components": [
        {"type": "MeshRenderer", "mesh": "Box", "material": {"name": name, "color": colour}}]}]
    o = {"name": name, "position": r3([x, y, 0]), "components": [
        {"type": "BoxCollider", "size": r3([w, h, 1])}] + list(comps),
        "children": looks}
    if layer:
        o["layer"] = layer
    if mass:
        o["components"].insert(0, {"type": "Rigidbody", "mass": mass})
    o.update(kw)
    return o


FLOOR = prop("Floor", 0, -4.0)


class Mission:
    def __init__(self, kind, note, spawn, children, track, quota=1, spawn2=None, cast=None, cam=None,
                 electric=False, tutorial=None, slowmo=False):
        self.kind, self.note, self.spawn, self.children, self.track = kind, note, spawn, children, track
        self.quota, self.spawn2, self.cast, self.cam, self.electric = quota, spawn2, cast or {}, cam, electric
        self.tutorial = tutorial
        self.slowmo = slowmo  # the mission carries the slow-motion switch and its two screen buttons


def drag(points, t0=0.5, step=0.05, hold=0.0, release=True):
    """A touch down on points[0], moves through the rest, and an up."""
    lines, t = [], t0
    lines.append("%.2f down %.3f %.3f" % (t, *points[0]))
    for p in points[1:]:
        t += step
        lines.append("%.2f move %.3f %.3f" % (t, *p))
    t += hold
    if release:
        lines.append("%.2f up %.3f %.3f" % (t, *points[-1]))
    return lines, t


def line(a, b, n):
    return [(a[0] + (b[0] - a[0]) * i / n, a[1] + (b[1] - a[1]) * i / n) for i in range(1, n + 1)]


def grab_point(spawn):
    # The chest of a standing character (it settles a little below its built pose).
    return (spawn[0], spawn[1] + 1.25)


def fling(spawn, target, wait=0.6, swing=6, t0=0.5, step=0.05):
    """Grab the hips, hold until the character goes limp, then whip the finger
    through `target` and a little past it, releasing there. The finger moves
    every `step` seconds of real time."""
    g = grab_point(spawn)
    pts = [g] * (int(wait / step)) + line(g, target, swing)
    dx, dy = target[0] - g[0], target[1] - g[1]
    n = math.hypot(dx, dy) or 1.0
    reach = max(0.3 * n, 3.0)  # the spring pulls harder the further the finger runs ahead
    over = (target[0] + dx / n * reach, target[1] + dy / n * reach)
    pts += line(target, over, 2)
    return drag(pts, t0=t0, step=step)[0]


def press_and_hold(spawn, to, seconds, t0=0.5):
    """Grab the hips and hold the finger at `to` for `seconds`."""
    g = grab_point(spawn)
    pts = [g] + line(g, to, 4) + [to] * int(seconds / 0.05)
    return drag(pts, t0=t0)[0]


def lift_and_slam(spawn, target, top=3.6, t0=0.5):
    """Grab the hips, lift the character high while it goes limp, then bring it
    down hard on `target`."""
    g = grab_point(spawn)
    up = (target[0], top)  # over the target, then straight down on it
    below = (target[0], target[1] - 3.0)
    pts = [g] + line(g, up, 4) + [up] * 14 + line(up, target, 5) + line(target, below, 2) + [below] * 12
    return drag(pts, t0=t0)[0]


MISSIONS = []


def m(*a, **kw):
    MISSIONS.append(Mission(*a, **kw))


# -- Hard walls and hard props: limb hits at speed --------------------------
def wall(x, h=3.0, y=None):
    o = prop("HardWall", x, h / 2 if y is None else y)
    o["scale"] = [0.6, h, 3]
    return o


def spikes(x, y=0.15, w=3.0):
    o = prop("SpikeBed", x, y)
    return o


def hook(name, x, y):
    return box(name, x, y, 0.3, 0.3, [0.3, 0.3, 0.32], comps=[{"type": "Rigidbody", "isKinematic": True}])


def rope_look(x, y0, y1):
    return box("Rope", x, (y0 + y1) / 2, 0.04, y1 - y0, [0.55, 0.45, 0.3], comps=[])


def no_collider(o):
    o["components"] = [c for c in o["components"] if c["type"] != "BoxCollider"]
    return o


def spinner(x, y, length=2.2):
    """A hard bar that spins about the stage's depth axis."""
    return box("Spinner", x, y, length, 0.25, [0.5, 0.2, 0.2], layer="HitObject",
               comps=[{"type": "ObjectRotation", "speed": 90, "x": False, "y": False, "z": True}])


WALL_SLAMS = [  # spawn x, wall x, wall height, target y, extra props
    (-2.5, 2.5, 3.0, 1.3, []),
    (2.5, -2.5, 3.0, 1.3, [prop("DragCrate", 4.5, 0.3), spinner(-4.8, 3.6)]),
    (-3.5, 1.0, 2.0, 1.0, [prop("Mine", 3.5, 0.15)]),
    (-1.0, 4.0, 4.0, 2.0, [prop("DragBall", -4.0, 0.4), spinner(1.5, 4.2, 1.6)]),
    (1.0, -4.0, 2.5, 1.2, [prop("AcidPool", 3.5, 0.1)]),
    (-4.0, 3.0, 1.5, 0.8, [prop("StaticWall", -6.5, 0.5)]),
]
# A stream toward the wall that rides on the chosen character's hips: once the
# first grab has happened it pushes the character left for good.
HIPS_STREAM = {"name": "HipsStream", "components": [
    {"type": "BoneMount", "bone": "Hips"}, {"type": "FloatRigidBodyLeft", "floatStrength": 120}]}
WALL_SLAMS[4][4].append(HIPS_STREAM)
# The first mission's one-time tutorial: a ball tagged "FootBall" drops into a
# trigger at the stage's left, which holds it and the game under the TAP overlay
# until a tap (autoplay taps it, as a player would, and holds the track meanwhile).
FOOTBALL = {"name": "FootBall", "tag": "FootBall", "layer": "DragOnly", "position": [-6.5, 2.2, 0],
            "scale": [0.5, 0.5, 0.5], "components": [
                {"type": "MeshRenderer", "mesh": "Sphere", "material": {"name": "FootBall", "color": [0.97, 0.97, 0.95]}},
                {"type": "SphereCollider", "radius": 0.5}, {"type": "Rigidbody", "mass": 0.45}]}
FOOTBALL_TRIGGER = {"name": "TutorialTrigger", "position": [-6.5, 1.5, 0], "components": [
    {"type": "BoxCollider", "size": [1.2, 0.6, 2], "isTrigger": True}, {"type": "Tutorial"}]}
# Its overlay lives on the scene's canvas, so the scene names it.
FOOTBALL_OVERLAY = [{"path": "TutorialTrigger", "components": [
    {"type": "Tutorial", "tutorialObj": "Canvas/FootballTutorial", "TapObj": "Canvas/FootballTutorial/TapBtn"}]}]
for i, (sx, wx, h, ty, extra) in enumerate(WALL_SLAMS[:-1]):
    props, track = [FLOOR, wall(wx, h)] + extra, fling((sx, 0), (wx + (1.2 if wx > sx else -1.2), ty))
    if i == 0:
        props += [FOOTBALL, FOOTBALL_TRIGGER]
    m("slam", "whip the character into the hard wall", (sx, 0), props, track,
      tutorial="Canvas/Tutorial 0" if i == 0 else None)

# Slow motion: the first tap presses the SLOW-MO button at the bottom left of the
# headless 1280x720 screen (pixel 110, 50, under the stage's camera spot at -0.2, 1.6);
# the limp wait and the throw then run at a quarter of the speed.
SLOWMO_TAP = (-5.5, -1.5)
SLOW = 4  # real seconds per second of game time in slow motion
sx, wx, h, ty, extra = WALL_SLAMS[-1]
m("slowmo", "switch slow motion on, then whip the character into the low hard wall", (sx, 0),
  [FLOOR, wall(wx, h)] + extra,
  ["0.30 down %.3f %.3f" % SLOWMO_TAP, "0.40 up %.3f %.3f" % SLOWMO_TAP] +
  fling((sx, 0), (wx + 1.2, ty), wait=0.6 * SLOW, t0=0.8, step=0.05 * SLOW), cam=(-0.2, 1.6), slowmo=True)

SPIKE_DROPS = [  # spawn x, spikes x, extra
    (-3.0, 2.0, []),
    (3.0, -2.0, [prop("HitCrate", 0.0, 0.3)]),
    (0.0, 3.5, [prop("Treadmill", -3.0, 0.0)]),
]
for sx, kx, extra in SPIKE_DROPS:
    m("spikes", "throw the character high and bring it down hard on the spikes", (sx, 0),
      [FLOOR, spikes(kx)] + extra,
      lift_and_slam((sx, 0), (kx, -2.0)))

CRATES = [(-2.5, 1.5), (2.5, -1.5), (-4.0, 0.5)]
for sx, cx in CRATES:
    c = prop("HitCrate", cx, 1.2)
    c2 = prop("HitCrate", cx, 0.3)
    m("crate", "slam the character into the stack of hard crates", (sx, 0), [FLOOR, c2, c],
      fling((sx, 0), (cx + (1.5 if cx > sx else -1.5), 0.9)))

# -- Fatal joint breaks: the neck gives way ---------------------------------
NECKS = [(-1.0, (2.5, 5.0), [prop("HardWall", -6.5, 1.5)]),
         (1.5, (-1.5, 5.0), [prop("HitCrate", 5.0, 0.3), prop("DragBall", -4.5, 0.4)]),
         (-3.0, (0.5, 4.8), [prop("Mine", 3.0, 0.15), prop("AcidPool", -6.0, 0.1)])]
for sx, to, extra in NECKS:
    fatal = [{"type": "ConfigurableJoint", "breakForce": 250}, {"type": "CollisionCheck", "isJointBroke": True}]
    head = {"Head": fatal, "Torso": fatal}
    g = (sx, 1.6)  # between the head and the chest: either joint may give way
    pts = [g] + line(g, to, 3) + [to] * 6
    m("neck", "tear the head off: grab it and yank", (sx, 0), [FLOOR] + extra,
      drag(pts)[0], cast=head)


# -- Dropped holders: a rope breaks over the spikes --------------------------
def rope_mission(sx, sy, note, extra=(), balloon_x=None):
    hook_y = sy + 3.0
    bx = balloon_x if balloon_x is not None else sx + 2.0
    ch = [FLOOR, spikes(sx, -1.85, 3.0), hook("Hook", sx, hook_y), rope_look(sx, sy + 2.0, hook_y),
          box("Balloon", bx, sy + 1.5, 0.5, 0.5, [0.9, 0.3, 0.4], mass=1,
              comps=[{"type": "Rigidbody", "mass": 1, "useGravity": False}])] + list(extra)
    # The pit under the rope: the floor is cut away there.
    ch[0] = prop("Floor", sx - 17.0, -4.0)
    ch.append(prop("Floor", sx + 17.0, -4.0))
    return ch


ROPES = [(-2.0, 1.3), (2.0, 1.5), (0.0, 1.7)]
for n, (sx, sy) in enumerate(ROPES):
    idx = len(MISSIONS)
    base = "Missions/Mission %02d" % idx
    hips = {"Hips": [{"type": "HingeJoint", "connectedBody": base + "/Stage/Hook", "axis": [0, 0, 1],
                      "anchor": [0, 3.0 - 1.0, 0], "breakForce": 420},
                     {"type": "jointBrakeCheck", "rigidBody": "ROOT", "ObjForForce": base + "/Stage/Balloon"}],
            "": [{"type": "DragRigidbody", "isInJoint": True}]}
    g = grab_point((sx, sy))
    to = (g[0], g[1] - 4.0)
    pts = [g] + line(g, to, 4) + [to] * 8
    m("rope", "yank the character off its rope into the spike pit", (sx, sy), rope_mission(sx, sy, ""),
      drag(pts)[0], cast=hips)




# -- Hinged gates: they come apart once swung past 40 degrees ----------------
def gate(x, y=2.6, h=2.4):
    # Turned a quarter about y, so its hinge (local x) is the stage's depth axis.
    return {"name": "Gate", "layer": "HitObject", "position": r3([x, y - h / 2, 0]), "rotation": [0, 90, 0],
            "components": [
                {"type": "Rigidbody", "mass": 4},
                {"type": "BoxCollider", "size": [1.0, h, 0.3]},
                {"type": "HingeJoint", "axis": [1, 0, 0], "anchor": [0, h / 2, 0]},
                {"type": "HingJointCheck"}],
            "children": gate_look(h)}


def gate_look(h):
    """A plank door: three planks across the hinge (local x is the stage's
    depth), two braces, and the hinge pin along the top."""
    wood = {"name": "Gate", "color": [0.45, 0.3, 0.2]}
    out = [piece("Look", "Box", wood, [0, 0, 0], [0.96, h * 0.97, 0.28])]  # dark seams between the planks
    for k in (-1, 0, 1):  # side by side across the gate's width (local z, the stage's x after its turn)
        out.append(piece("Plank", "RoundedBox", {"name": "GatePlank", "color": [0.55, 0.38, 0.24]},
                         [0, 0, k * 0.1], [1.0, h, 0.1]))
    for y in (-h * 0.3, h * 0.3):
        for side in (-1, 1):  # on both faces
            out.append(piece("Brace", "RoundedBox", {"name": "GateBrace", "color": [0.36, 0.24, 0.15]},
                             [side * 0.53, y, 0], [0.06, 0.18, 0.32]))
    out.append(piece("Pin", "Cylinder", {"name": "Pin", "color": [0.2, 0.2, 0.22]}, [0, h / 2, 0],
                     [0.15, 0.55, 0.15], [0, 0, 90]))
    return out


GATES = [(-3.0, 1.5, [prop("BouncerBall", 4.5, 2.0)]),
         (3.0, -1.0, [prop("TrapDoor", -4.0, 0.0)]),
         (-1.5, 3.0, [wall(5.5, 2.0)])]
for sx, gx, extra in GATES:
    m("gate", "smash the character through the hinged gate", (sx, 0), [FLOOR, gate(gx)] + extra,
      fling((sx, 0), (gx + (1.5 if gx > sx else -1.5), 1.4)))


# -- Two characters: both must die -------------------------------------------
def two_slams(a, b, ta, tb, gap=1.4):
    la = fling((a, 0), ta) if ta[1] > -1 else lift_and_slam((a, 0), ta)
    lb = fling((b, 0), tb, t0=float(la[-1].split()[0]) + gap)
    return la + lb


PAIRS = [(-3.0, 0.0, [wall(-5.5), wall(4.0)], (-6.5, 1.3), (5.0, 1.3)),
         (-1.5, 1.5, [spikes(-4.5), wall(4.5)], (-4.5, -2.0), (5.7, 1.3)),
         (-2.5, 2.0, [prop("HitCrate", -5.0, 0.3), prop("HitCrate", -5.0, 1.2), wall(5.0)], (-6.5, 0.9), (6.2, 1.3)),
         (-1.0, 2.0, [wall(-4.0, 2.5), prop("HoverWeight", 4.8, 1.6), box("Beam", 4.8, 2.35, 2.0, 0.5, [0.4, 0.38, 0.34])],
          (-5.2, 1.2), (6.3, 1.6))]
for a, b, props, ta, tb in PAIRS:
    m("pair", "two characters: throw both into something hard", (a, 0), [FLOOR] + props,
      two_slams(a, b, ta, tb), quota=2, spawn2=(b, 0))

# -- Moving hard props --------------------------------------------------------
# A trigger at the far end of the road takes the car away and sends a fresh one
# in from the road's start, so traffic keeps coming.
ROAD_END = {"name": "RoadEnd", "position": [5.0, 0.8, 0], "components": [
    {"type": "BoxCollider", "size": [0.6, 1.6, 3], "isTrigger": True},
    {"type": "CarInstantiate", "carTemplate": "prefabs/props/Car.json"}]}
for sx, end, extra, note in (
        (1.5, wall(7.0), [ROAD_END], "hold the character up in the road until the car runs it over; "
                                     "the road's end sends in the next car"),
        (3.5, prop("HitCrate", 6.8, 0.3), [], "hold the character up in the road until the car runs it over")):
    car = prop("Car", -9.0, 0.8)
    m("car", note, (sx, 0), [FLOOR, car, end] + extra,
      fling((sx, 0), (-4.0, 0.8), wait=1.0, swing=8))

for sx, rx in ((-3.0, 2.5), (-1.5, 4.0)):
    m("ram", "grab the character and let the ram run into it", (sx, 0), [FLOOR, prop("PushRam", rx, 0.6), wall(-6.5)],
      press_and_hold((sx, 0), (sx + 0.5, 1.6), 2.5))

# The weight floats up against a ceiling beam, where it waits to be hit.
def hover_weight(hx):
    return [prop("HoverWeight", hx, 1.6), box("Beam", hx, 2.35, 2.4, 0.5, [0.4, 0.38, 0.34])]


# A loose balloon over the stage that a stream carries off out of the stage's
# plane (along -z, toward the viewer) once the first grab has happened.
DRIFTER = box("Drifter", -1.0, 3.6, 0.5, 0.5, [0.3, 0.75, 0.9], comps=[
    {"type": "Rigidbody", "mass": 1, "useGravity": False, "drag": 0.5},
    {"type": "FloatRigidBodyForword", "floatStrength": 6}])
m("weight", "whip the character into the hovering weight while the balloon drifts away", (-3.0, 0),
  [FLOOR, DRIFTER] + hover_weight(2.0), fling((-3.0, 0), (3.5, 1.6)))

# The character rides a platform in from the right; the throw starts where the
# ride ends.
RIDE_FROM, RIDE_TO, RIDE_TOP, RIDE_SECONDS = 5.0, 3.0, 1.5, 4.0
PLATFORM = box("Platform", RIDE_FROM, RIDE_TOP - 0.25, 2.0, 0.5, [0.35, 0.5, 0.6], comps=[
    {"type": "Rigidbody", "isKinematic": True},
    {"type": "PropAnimation", "targetLocalPosition": [RIDE_TO, RIDE_TOP - 0.25, 0], "duration": RIDE_SECONDS}])
# The hips hold their place relative to the platform instead of the world, so
# the character stands on it as it moves.
ride_hips = {"Hips": [{"type": "ConfigurableJoint",
                       "connectedBody": "Missions/Mission %02d/Stage/Platform" % len(MISSIONS)}]}
m("ride", "ride the platform in, then whip the character into the hovering weight", (RIDE_FROM, RIDE_TOP),
  [FLOOR, PLATFORM] + hover_weight(-2.0),
  fling((RIDE_TO, RIDE_TOP), (-3.5, 1.6), t0=RIDE_SECONDS + 0.5), cast=ride_hips)

# The ball bounces behind the wall, out of the character's reach until it is thrown.
for sx, bx, wx in ((-3.5, 5.3, 3.0), (3.5, -5.8, -3.5)):
    m("bouncer", "into the hard wall, where the ball bounces behind it", (sx, 0),
      [FLOOR, prop("BouncerBall", bx, 1.5), wall(wx, 2.5)],
      fling((sx, 0), (wx + (1.2 if wx > sx else -1.2), 1.2)))

m("homing", "hold the character up and let the homing ball find it", (-2.0, 0),
  [FLOOR, dict(prop("HomingBall", 3.0, 3.0), overrides=[
      {"path": "", "components": [{"type": "BounceTowardPlayer", "playerTransform": "Target"}]}]),
   {"name": "Target", "position": [-2.0, 1.4, 0]}, wall(-5.5)],
  fling((-2.0, 0), (-6.5, 1.3), wait=0.6, swing=6))

for sx, wx in ((-2.5, 3.0), (3.0, -2.5)):
    m("storm", "under the storm: whip the character into the wall", (sx, 0),
      [FLOOR, prop("Lightning", 0.0, 4.5), wall(wx)], fling((sx, 0), (wx + (1.2 if wx > sx else -1.2), 1.3)),
      electric=True)

# The cart rolls left from the first grab into the mine; the blast throws the
# cart and the crates beside the mine about.
m("cart", "the blast cart rolls into the mine: whip the character into the wall", (-1.0, 0),
  [FLOOR, dict(prop("BlastCart", -3.0, 0.3), name="Cart"),
   dict(prop("Mine", -5.5, 0.15), name="Mine", overrides=[{"path": "Boom", "components": [
       {"type": "ParticleSystemMultiplier", "multiplier": 1},
       {"type": "ExplosionPhysicsForce", "explosionForce": 130, "rigidbodies": ["Cart", "CrateA", "CrateB"]}]}]),
   dict(prop("DragCrate", -7.0, 0.3), name="CrateA"), dict(prop("DragCrate", -7.0, 1.0), name="CrateB"),
   wall(3.5)], fling((-1.0, 0), (4.7, 1.3)))
m("trapdoor", "over the trap door: lift the character and bring it down on the spikes", (-3.0, 0),
  [FLOOR, prop("TrapDoor", -0.5, 0.0), spikes(3.0)], lift_and_slam((-3.0, 0), (3.0, -2.0)))
# A striped board behind the belt scrolls its stripes, a sign that the belt runs.
BELT_SIGN = {"name": "BeltSign", "position": [0.6, 1.4, 1.2], "scale": [3.0, 0.35, 0.2], "components": [
    {"type": "MeshRenderer", "mesh": "Box", "material": {"name": "KitBeltStripes", "color": [1, 0.85, 0.4, 1],
                                                         "texture": "textures/belt.png", "scale": [1, 3],
                                                         "lit": False}},
    {"type": "OffsetChange", "mat": "KitBeltStripes", "scrollSpeed": 0.8}]}
m("belt", "beside the running belt: whip the character into the hard crates", (-1.6, 0),
  [FLOOR, prop("Treadmill", 0.6, 0.0), BELT_SIGN, prop("HitCrate", -4.8, 0.3), prop("HitCrate", -4.8, 1.2)],
  fling((-1.6, 0), (-6.3, 0.9)))
m("ledge", "on the high ledge: throw the character down onto the mines' hard wall", (-3.5, 1.5),
  [FLOOR, box("Ledge", -3.5, 0.75, 2.0, 1.5, [0.4, 0.38, 0.34]), prop("Mine", 0.5, 0.15), wall(3.0, 2.0)],
  fling((-3.5, 1.5), (4.2, 1.0)))

# ---- writing --------------------------------------------------------------

def slowmo_controls(puppet_scene, path):
    """The SLOW-MO and NORMAL buttons of the puppet scene's slow-motion mission,
    pointed at this mission's switch."""
    for o in puppet_scene["objects"]:
        if o["name"] != "Missions":
            continue
        for mission in o["children"]:
            for child in mission.get("children", []):
                if child["name"] == "SlowmoControls":
                    controls = copy.deepcopy(child)
                    for button in controls["children"]:
                        for c in button["components"]:
                            for call in c.get("onClick", []):
                                call["target"] = path
                    return controls
    raise SystemExit("the puppet scene has no slow-motion buttons to copy")


def mission_object(i, ms, puppet_scene):
    path = "Missions/Mission %02d" % i
    chars, chars2 = [], []
    cast = []
    for c in range(6):
        inst = {"prefab": "prefabs/kitcharacters/KitCharacter%d.json" % c, "name": "Char%d" % c, "active": False,
                "position": r3([ms.spawn[0], ms.spawn[1], 0])}
        ov = []
        for limbname, comps in ms.cast.items():
            comps = json.loads(json.dumps(comps).replace('"ROOT"', json.dumps(path + "/Cast/Char%d" % c)))
            ov.append({"path": LIMB_PATH.get(limbname, limbname), "components": comps})
        if ms.electric:
            ov.append({"path": "", "components": [{"type": "KitCharacterController", "isElectricSpark": True}]})
        if ov:
            inst["overrides"] = ov
        cast.append(inst)
        chars.append(path + "/Cast/Char%d" % c)
    if ms.spawn2:
        for c in range(6):
            cast.append({"prefab": "prefabs/kitcharacters/KitCharacter%dB.json" % c, "name": "CharB%d" % c,
                         "active": False, "position": r3([ms.spawn2[0], ms.spawn2[1], 0])})
            chars2.append(path + "/Cast/CharB%d" % c)
    ld = {"type": "LevelData", "characters": chars, "istwoCharacter": bool(ms.spawn2), "isCamTarget": False}
    if chars2:
        ld["charactersList2"] = chars2
    if ms.tutorial:
        ld["tutorialPanel"] = ms.tutorial
    comps = [ld]
    if ms.cam:
        comps.append({"type": "ChangeCamPos", "mainCam": "Main Camera", "camPos": path + "/Stage/CamSpot"})
    stage = {"prefab": "prefabs/kitstages/KitStage%02d.json" % i, "name": "Stage"}
    if any(c.get("name") == "TutorialTrigger" for c in ms.children):
        stage["overrides"] = FOOTBALL_OVERLAY
    children = [stage, {"name": "Cast", "children": cast}]
    if ms.slowmo:
        comps.append({"type": "SlowmoToggler"})
        children.append(slowmo_controls(puppet_scene, path))
    return {"name": "Mission %02d" % i, "active": False, "components": comps, "children": children}


def screens():
    """tools/make-screens.py, which draws the panels of the screens."""
    names = runpy.run_path(os.path.join(ROOT, "tools", "make-screens.py"), run_name="make_screens")
    return types.SimpleNamespace(**names)


def main():
    for c in range(6):
        write("prefabs/kitcharacters/KitCharacter%d.json" % c, character(c, "Player"))
        write("prefabs/kitcharacters/KitCharacter%dB.json" % c, character(c, "Player1"))
    scene = json.load(open(os.path.join(A, "scenes", "GamePlay Puppet.json")))
    puppet = copy.deepcopy(scene)
    scene["name"] = "GamePlay"
    count = len(MISSIONS)
    objs = []
    for o in scene["objects"]:
        if o["name"] == "Missions":
            o = {"name": "Missions", "children": [mission_object(i, ms, puppet) for i, ms in enumerate(MISSIONS)]}
        if o["name"] == "Canvas":
            # The hints are recordings of the puppet scene's missions, not of these.
            o["children"] = [c for c in o["children"] if c["name"] not in ("FootballTutorial", "HintBtn", "HintPanel")]
            names = [c["name"] for c in o["children"]]
            o["children"].insert(names.index("Loading"), screens().football_tutorial())
            for panel in o["children"]:
                for c in panel.get("components", []):
                    if c["type"] == "HideWhileShown":
                        c["objects"] = [p for p in c["objects"] if p != "Canvas/HintBtn"]
                if panel["name"] == "ControlBtn":
                    # A kit mission's win completes on its character, so it has no reward detour.
                    panel["children"] = [c for c in panel["children"] if c["name"] != "GiftBtn"]
                if panel["name"] == "Tutorial 0":
                    label = [c for c in panel["children"] if c["name"] == "Text"][0]
                    text = [c for c in label["components"] if c["type"] == "Text"][0]
                    text["text"] = "Hold a character till it goes limp, then throw it!"
        if o["name"] == "GameManager":
            gm = [c for c in o["components"] if c["type"] == "GameManager"][0]
            gm["missions"] = ["Missions/Mission %02d" % i for i in range(count)]
            gm["NoOfCharacterToDead"] = [ms.quota for ms in MISSIONS]
        objs.append(o)
    scene["objects"] = objs
    write("scenes/GamePlay.json", scene)
    for i, ms in enumerate(MISSIONS):
        children = list(ms.children)
        if ms.cam:
            children.append({"name": "CamSpot", "position": r3([ms.cam[0], ms.cam[1], -10])})
        write("prefabs/kitstages/KitStage%02d.json" % i, {"object": {"name": "KitStage%02d" % i, "children": children}})
        with open(os.path.join(A, "tracks", "kit_mission_%02d.txt" % i), "w") as f:
            f.write("# %s: %s\n# mission %d of the scene \"GamePlay\"\n" % (ms.kind, ms.note, i))
            f.write("# finger positions are stage coordinates (world x, y on the plane z = 0)\n")
            f.write("\n".join(ms.track) + "\n")
    print("wrote %d missions" % count)


if __name__ == "__main__":
    main()
