#!/usr/bin/env python3
"""Writes the player's screens into the gameplay scene "GamePlay Puppet": the
character carousel and its showcase stage, the level-complete reward screen
and its showcase stage, and the hint button with its video panel. Then it runs
tools/make-kit-scene.py, which copies the screen into "GamePlay".

  tools/make-screens.py        (from the repository root)

Only the objects named here are replaced (or added); every other object of the
scene, the missions above all, is written back as it was read.
"""
import json
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
A = os.path.join(ROOT, "assets")
SCENE = os.path.join(A, "scenes", "GamePlay Puppet.json")
FONT = "fonts/Quicksand-Bold.ttf"
INK = [0.16, 0.13, 0.3, 1]
WHITE = [1, 1, 1, 1]
CHARACTERS = 6
MISSIONS = 37
SPACING = 170  # between carousel entries, in canvas units


def rt(amin, amax, pos, size):
    return {"type": "RectTransform", "anchorMin": amin, "anchorMax": amax, "anchoredPosition": pos, "sizeDelta": size}


def centred(pos, size, anchor=(0.5, 0.5)):
    return rt(list(anchor), list(anchor), pos, size)


def image(color, sprite=None, radius=0, shadow=None, raycast=False, **kw):
    c = {"type": "Image", "color": color}
    if sprite:
        c["sprite"] = sprite
    if raycast:
        c["raycastTarget"] = True
    if radius:
        c["cornerRadius"] = radius
    if shadow:
        c["shadowColor"] = shadow
        c["shadowOffset"] = [0, -6]
    c.update(kw)
    return c


def text(s, size, color=WHITE, shadow=True):
    c = {"type": "Text", "text": s, "fontSize": size, "color": color, "font": FONT}
    if shadow:
        c.update({"shadowColor": [0, 0, 0, 0.25], "shadowOffset": [0, -2]})
    return c


def call(target, component, operation, argument=None):
    c = {"target": target, "component": component, "operation": operation}
    if argument is not None:
        c["argument"] = argument
    return c


def obj(name, comps, children=None, active=True, **kw):
    o = {"name": name, "components": comps}
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    o.update(kw)
    return o


def pill_button(name, pos, size, color, lip, label, icon, calls, anchor=(0.5, 0.5), font=28):
    """A rounded button with an icon at its left and a label."""
    w, h = size
    icon_size = round(h * 0.58, 1)
    return obj(name, [centred(pos, size, anchor), image(color, radius=h / 2, shadow=lip, raycast=True),
                      {"type": "Button", "onClick": calls}],
               [obj("Icon", [rt([0, 0.5], [0, 0.5], [h * 0.55, 0], [icon_size, icon_size]),
                             image(WHITE, "textures/ui/%s.png" % icon)]),
                obj("Label", [rt([0, 0], [1, 1], [h * 0.47, 1], [-h * 1.1, 0]), text(label, font)])])


def look(index):
    """The PuppetBuilder of character `index`, as its gameplay prefab dresses it."""
    prefab = json.load(open(os.path.join(A, "prefabs", "characters", "Character%d.json" % index)))
    for child in prefab["object"]["children"]:
        for c in child.get("components", []):
            if c["type"] == "PuppetBuilder":
                return dict(c)
    raise SystemExit("Character%d.json has no PuppetBuilder" % index)


# ---- showcase stages ------------------------------------------------------

def model(index, name, x):
    """A character standing on a turntable: the puppet is pinned to its pose,
    and the turntable turns it slowly about its height."""
    puppet = obj("Puppet", [{"type": "PuppetController", "pinWeight": 1.0, "muscleWeight": 1.0}, look(index)])
    return obj(name, [{"type": "ObjectRotation", "speed": 45, "y": True}], [puppet], active=False,
               position=[x, 0.0, 0])


def stage(name, x, camera, extra=(), colours=([0.36, 0.3, 0.7, 1], [0.95, 0.7, 0.55, 1])):
    """A showcase stage at world x: a round pedestal and the models."""
    top, bottom = colours
    return obj(name, [], [
        obj("Pedestal", [{"type": "MeshRenderer", "mesh": "Cylinder",
                          "material": {"name": name + "Pedestal", "color": [0.98, 0.86, 0.42]}},
                         {"type": "BoxCollider", "size": [1, 1, 1]}],
            position=[x, -0.15, 0], scale=[1.5, 0.3, 1.5]),
    ] + list(extra) + [obj("Models", [], [model(i, "Model%d" % i, x) for i in range(CHARACTERS)])],
        active=False)


def showcase_camera(name, x, top, bottom):
    # Tagged as the main camera and put before the gameplay camera, so that while
    # it is active the screen shows its stage.
    return obj(name, [{"type": "Camera", "fieldOfView": 38, "backgroundTop": top, "backgroundBottom": bottom}],
               active=False, tag="MainCamera", position=[x, -0.5, -9.0], rotation=[0, 0, 0])


SELECT_X, REWARD_X = 200.0, 240.0

# A glow behind the reward character and sparks that rise around it.
REWARD_LIGHT = [
    obj("Glow", [{"type": "MeshRenderer", "mesh": "Quad",
                  "material": {"name": "RewardGlow", "color": [1, 0.92, 0.55, 0.6],
                               "texture": "textures/ui/rays.png", "lit": False}},
                 {"type": "ObjectRotation", "speed": 20, "z": True}],
        position=[REWARD_X, 1.0, 1.5], scale=[7, 7, 1]),
    obj("Sparkles", [{"type": "ParticleSystem", "effect": "Custom", "loop": True, "playOnAwake": True,
                      "startLifetime": 1.6, "startSpeed": 0.6, "startSize": 0.09, "rateOverTime": 40,
                      "maxParticles": 120, "shapeRadius": 1.1, "gravityModifier": -0.15,
                      "startColor": [1, 0.95, 0.6, 1], "endColor": [1, 0.8, 0.3, 0]}],
        position=[REWARD_X, 0.9, -0.4]),
]


# ---- the carousel -------------------------------------------------------------

PANEL = "Canvas/CharacterSelectionPanel"
CAROUSEL = PANEL + "/Carousel"


def carousel_entry(i):
    # Children in the order the selection reads them: 0 lock badge (with the ad
    # badge), 1 selected badge, 2 unlocked badge.
    badges = [
        obj("Lock", [rt([1, 1], [1, 1], [-26, -26], [46, 46]), image([0.2, 0.16, 0.42, 1], radius=23)], [
            obj("Icon", [centred([0, 2], [26, 26]), image(WHITE, "textures/ui/lock.png")]),
            obj("AdBadge", [rt([0.5, 0], [0.5, 0], [0, -38], [92, 30]),
                            image([1, 0.76, 0.18, 1], radius=15, shadow=[0.82, 0.42, 0.08, 1])], [
                obj("Icon", [rt([0, 0.5], [0, 0.5], [18, 0], [20, 20]), image(WHITE, "textures/ui/video.png")]),
                obj("Label", [rt([0, 0], [1, 1], [12, 0], [-28, 0]), text("AD", 18)])])]),
        obj("Selected", [rt([1, 1], [1, 1], [-26, -26], [46, 46]), image([0.33, 0.8, 0.36, 1], radius=23)], [
            obj("Icon", [centred([0, 0], [28, 28]), image(WHITE, "textures/ui/check.png")])], active=False),
        obj("Unlocked", [rt([1, 1], [1, 1], [-20, -20], [20, 20]), image([0.33, 0.8, 0.36, 1], radius=10)],
            active=False),
    ]
    return obj("Entry%d" % i, [centred([i * SPACING, 0], [140, 150]),
                               image([0.93, 0.92, 0.98, 1], radius=26, shadow=[0.1, 0.08, 0.25, 0.35], raycast=True),
                               {"type": "Button", "onClick": [call(CAROUSEL + "/Strip/Entries", "swipe",
                                                                   "ChooseCharacter", i)]}], badges)


def portrait(i):
    colour = look(i)["color"]
    return obj("Portrait%d" % i, [centred([i * SPACING, 8], [110, 110])], [
        obj("Image", [centred([0, 0], [84, 84]), image(WHITE, "textures/ui/characters.png")]),
        obj("Shirt", [centred([0, -38], [70, 10]), image(colour + [1], radius=5)])])


HUD = ["Canvas/LevelNoTxt", "Canvas/GoalTxt", "Canvas/SettingBtn", "Canvas/CharSelectionBtn", "Canvas/HintBtn", "Canvas/RestartBtn",
       "Canvas/Tutorial 0", "Canvas/Tutorial 1", "Canvas/Tutorial 3"]


# The play screen's controls that make room for an ad banner up over them (the
# banner view marks its rectangle as a screen cover; see ui::KeepClear).
KEEP_CLEAR = ["LevelNoTxt", "GoalTxt", "SettingBtn", "CharSelectionBtn", "HintBtn", "RestartBtn",
              "Tutorial 0", "Tutorial 1", "Tutorial 3", "ControlBtn"]


def keep_clear(o):
    if not any(c["type"] == "KeepClear" for c in o["components"]):
        o["components"].append({"type": "KeepClear"})
    return o


def character_panel():
    entries = obj("Entries", [centred([0, 0], [0, 0]),
                              {"type": "swipe", "colors": [[0.55, 0.55, 0.65, 1], [0.22, 0.58, 0.96, 1]],
                               "scrollbar": CAROUSEL + "/Bar", "imageContent": CAROUSEL + "/Strip/Portraits",
                               "charSelection": PANEL}],
                  [carousel_entry(i) for i in range(CHARACTERS)])
    portraits = obj("Portraits", [centred([0, 0], [0, 0])], [portrait(i) for i in range(CHARACTERS)])
    strip = obj("Strip", [centred([0, 0], [0, 0])], [entries, portraits])
    bar = obj("Bar", [centred([0, -112], [360, 12]), image([1, 1, 1, 0.35], radius=6),
                      {"type": "Scrollbar", "size": 0.18, "handleColor": [1, 1, 1, 0.95]}])
    carousel = obj("Carousel", [rt([0, 0], [1, 0], [0, 250], [0, 200]), image([0, 0, 0, 0], raycast=True),
                                {"type": "ScrollRect", "content": CAROUSEL + "/Strip",
                                 "horizontalScrollbar": CAROUSEL + "/Bar",
                                 "travel": SPACING * (CHARACTERS - 1)}],
                   [strip, bar])
    arrow = lambda name, x, icon, op: obj(name, [centred([x, 250], [64, 64], (0 if x > 0 else 1, 0)),
                                                 image([1, 1, 1, 0.92], radius=32, shadow=[0.1, 0.08, 0.25, 0.35],
                                                       raycast=True),
                                                 {"type": "Button", "onClick": [
                                                     call(CAROUSEL + "/Strip/Entries", "swipe", op)]}],
                                          [obj("Icon", [centred([0, 0], [34, 34]),
                                                        image([0.22, 0.58, 0.96, 1], "textures/ui/%s.png" % icon)])])
    return obj("CharacterSelectionPanel", [
        rt([0, 0], [1, 1], [0, 0], [0, 0]), image([0.06, 0.05, 0.16, 0.0], raycast=True),
        {"type": "HideWhileShown", "objects": HUD},
        {"type": "CharacterSelection",
         "Characters": ["CharacterShowcase/Models/Model%d" % i for i in range(CHARACTERS)],
         "characterBtns": [CAROUSEL + "/Strip/Entries/Entry%d" % i for i in range(CHARACTERS)],
         "selectedState": "textures/ui/card_selected.png", "unlockedState": "textures/ui/card.png",
         "_swipe": CAROUSEL + "/Strip/Entries", "manager": "GameManager",
         "selectLabel": PANEL + "/SelectBtn/Label", "selectIcon": PANEL + "/SelectBtn/Icon",
         "selectSprite": "textures/ui/check.png", "unlockSprite": "textures/ui/video.png"}],
        # The gameplay banner stays up over this panel: its pieces make room for it too.
        [keep_clear(obj("Title", [rt([0.5, 1], [0.5, 1], [0, -42], [480, 70]), text("CHARACTERS", 44)])),
         keep_clear(carousel),
         keep_clear(arrow("LeftBtn", 56, "left", "LeftFunc")),
         keep_clear(arrow("RightBtn", -56, "next", "RightFunc")),
         keep_clear(pill_button("SelectBtn", [-130, 70], [220, 70], [1, 0.6, 0.16, 1], [0.78, 0.38, 0.06, 1],
                                "SELECT", "check",
                                [call(CAROUSEL + "/Strip/Entries", "swipe", "SelectScrollerCharacter")],
                                anchor=(0.5, 0))),
         keep_clear(pill_button("CloseBtn", [130, 70], [220, 70], [0.33, 0.8, 0.36, 1], [0.15, 0.52, 0.2, 1],
                                "PLAY", "play", [call("GameManager", "GameManager", "OpenCharacterPanel", False)],
                                anchor=(0.5, 0)))],
        active=False)


# ---- the reward screen ----------------------------------------------------------

def reward_panel():
    return obj("LevelComplete", [
        rt([0, 0], [1, 1], [0, 0], [0, 0]), image([0, 0, 0, 0], raycast=True),
        {"type": "HideWhileShown", "objects": HUD + ["Canvas/ControlBtn"]},
        {"type": "LevelComplete",
         "characters": ["RewardShowcase/Models/Model%d" % i for i in range(CHARACTERS)],
         "Loading": "Canvas/Loading", "characterObj": "RewardShowcase", "levelCompleteCamera": "RewardCamera"}],
        [obj("Title", [rt([0.5, 1], [0.5, 1], [0, -64], [560, 80]), text("NEW CHARACTER!", 52)]),
         obj("Note", [rt([0.5, 1], [0.5, 1], [0, -122], [560, 40]), text("Try it in the next levels", 26)]),
         pill_button("ClaimBtn", [0, 150], [300, 84], [1, 0.6, 0.16, 1], [0.78, 0.38, 0.06, 1], "CLAIM",
                     "video", [call("Canvas/LevelComplete", "LevelComplete", "ClaiNow")], anchor=(0.5, 0),
                     font=34),
         obj("NoThanksBtn", [centred([0, 70], [220, 50], (0.5, 0)), image([1, 1, 1, 0.0], raycast=True),
                             {"type": "Button", "onClick": [call("Canvas/LevelComplete", "LevelComplete",
                                                                 "NoThanks")]}],
             [obj("Label", [rt([0, 0], [1, 1], [0, 0], [0, 0]), text("No, thanks", 26)])])],
        active=False)


def gift_button():
    # Under the won mission's NEXT button: the reward screen instead of the next mission.
    return pill_button("GiftBtn", [0, -60], [240, 60], [1, 0.6, 0.16, 1], [0.78, 0.38, 0.06, 1], "NEW HERO",
                       "star", [call("GameManager", "GameManager", "OpenRewardScreen")], anchor=(0.5, 0), font=25)


# ---- hints ------------------------------------------------------------------------

def hint_button():
    btn = pill_button("HintBtn", [-100, -125], [170, 60], [1, 0.6, 0.16, 1], [0.78, 0.38, 0.06, 1], "HINT", "bulb",
                      [call("Canvas/HintBtn", "HintTutorial", "PlayTutorial")], anchor=(1, 1), font=25)
    btn["components"].append({"type": "HintTutorial",
                              "vid_player": "Canvas/HintPanel/Card/Screen",
                              "lvl_clips": ["hints/mission_%02d.json" % i for i in range(MISSIONS)],
                              "tutorialHint": "Canvas/HintPanel", "hintBtnVideoIcon": "Canvas/HintBtn/AdBadge"})
    btn["children"].append(obj("AdBadge", [rt([1, 1], [1, 1], [-4, -4], [36, 36]),
                                           image([0.2, 0.16, 0.42, 1], radius=18)],
                               [obj("Icon", [centred([0, 0], [22, 22]), image(WHITE, "textures/ui/video.png")])],
                               active=False))
    return btn


def hint_panel():
    return obj("HintPanel", [rt([0, 0], [1, 1], [0, 0], [0, 0]), image([0.06, 0.05, 0.16, 0.62], raycast=True)], [
        obj("Card", [centred([0, 10], [560, 440]),
                     image(WHITE, radius=40, shadow=[0.1, 0.08, 0.25, 0.45])], [
            obj("Title", [rt([0.5, 1], [0.5, 1], [0, -46], [480, 60]), text("HOW TO WIN", 38, INK, False)]),
            obj("Screen", [centred([0, 10], [480, 270]), image(WHITE, radius=12),
                           {"type": "VideoPlayer", "isLooping": True}]),
            obj("PlayBtn", [centred([-90, 52], [150, 60], (0.5, 0)),
                            image([0.22, 0.58, 0.96, 1], radius=30, shadow=[0.11, 0.33, 0.66, 1], raycast=True),
                            {"type": "Button", "onClick": [call("Canvas/HintPanel/Card/Screen", "VideoPlayer",
                                                                "Play")]}],
                [obj("Icon", [centred([0, 0], [32, 32]), image(WHITE, "textures/ui/play.png")])]),
            obj("CloseBtn", [centred([90, 52], [150, 60], (0.5, 0)),
                             image([0.33, 0.8, 0.36, 1], radius=30, shadow=[0.15, 0.52, 0.2, 1], raycast=True),
                             {"type": "Button", "onClick": [call("Canvas/HintBtn", "HintTutorial",
                                                                 "CloseTutorial")]}],
                [obj("Icon", [centred([0, 0], [30, 30]), image(WHITE, "textures/ui/close.png")])])])],
        active=False)


def football_tutorial():
    """The overlay of the kit scene's one-time tutorial (its trigger is in the
    first kit mission; tools/make-kit-scene.py puts the overlay into that scene
    only): the game stands still until the TAP button is pressed."""
    return obj("FootballTutorial", [rt([0, 0], [1, 1], [0, 0], [0, 0]), image([0.06, 0.05, 0.16, 0.45], raycast=True)], [
        obj("Card", [centred([0, 150], [620, 110]), image(WHITE, radius=36, shadow=[0.1, 0.08, 0.25, 0.45])], [
            obj("Text", [rt([0, 0], [1, 1], [0, 0], [-40, 0]), text("The ball waits for you!", 38, INK, False)])]),
        pill_button("TapBtn", [0, 200], [220, 80], [1, 0.6, 0.16, 1], [0.78, 0.38, 0.06, 1], "TAP", "play",
                    [call("Missions/Mission 00/Stage/TutorialTrigger", "Tutorial", "ClickTapObj")], anchor=(0.5, 0),
                    font=34)],
        active=False)


# ---- the stages' own buttons ----------------------------------------------------

def slowmo_controls(mission):
    """The slow-motion switch of a mission whose stage carries a SlowmoToggler:
    SLOW-MO at the bottom left, NORMAL at the bottom right, in the game's button
    skin. The canvas keeps 800 units of width, so both fit portrait screens."""
    target = "Missions/%s" % mission
    size = [210, 64]
    return obj("SlowmoControls", [{"type": "Canvas", "referenceHeight": 720, "referenceWidth": 800, "sortingOrder": 1}], [
        keep_clear(pill_button("SlowmoOnBtn", [120, 56], size, [0.22, 0.58, 0.96, 1], [0.11, 0.33, 0.66, 1], "SLOW-MO",
                    "hourglass", [call(target, "SlowmoToggler", "Slowmo", True)], anchor=(0, 0), font=24)),
        keep_clear(pill_button("SlowmoOffBtn", [-120, 56], size, [1, 0.6, 0.16, 1], [0.78, 0.38, 0.06, 1], "NORMAL",
                               "play", [call(target, "SlowmoToggler", "Slowmo", False)], anchor=(1, 0), font=24))])


# ---- writing ----------------------------------------------------------------------

def put(children, new, before=None):
    """Replaces the child of the same name, or inserts it before `before` (else at the end)."""
    for k, c in enumerate(children):
        if c["name"] == new["name"]:
            children[k] = new
            return
    names = [c["name"] for c in children]
    children.insert(names.index(before) if before in names else len(children), new)


def main():
    scene = json.load(open(SCENE))
    objects = scene["objects"]
    put(objects, showcase_camera("RewardCamera", REWARD_X, [0.98, 0.62, 0.3, 1], [0.55, 0.25, 0.6, 1]),
        before="Main Camera")
    put(objects, showcase_camera("ShowcaseCamera", SELECT_X, [0.36, 0.3, 0.7, 1], [0.95, 0.7, 0.55, 1]),
        before="Main Camera")
    put(objects, stage("CharacterShowcase", SELECT_X, "ShowcaseCamera"), before="Missions")
    put(objects, stage("RewardShowcase", REWARD_X, "RewardCamera", REWARD_LIGHT), before="Missions")
    for o in objects:
        if o["name"] == "GameManager":
            gm = [c for c in o["components"] if c["type"] == "GameManager"][0]
            gm["characters"] = "CharacterShowcase"
            gm["characterCam"] = "ShowcaseCamera"
            gm["charSelection"] = {"ref": PANEL, "component": "CharacterSelection"}
            gm["rewardScreen"] = "Canvas/LevelComplete"
        if o["name"] == "Missions":
            for m in o["children"]:
                if any(c["type"] == "SlowmoToggler" for c in m.get("components", [])):
                    put(m["children"], slowmo_controls(m["name"]))
        if o["name"] == "Canvas":
            kids = o["children"]
            kids[:] = [k for k in kids if k["name"] != "FootballTutorial"]  # the kit scene's alone
            for k in kids:
                if k["name"] == "ControlBtn":
                    put(k["children"], gift_button())
            put(kids, hint_button(), before="Tutorial 0")
            for k in kids:
                if k["name"] in KEEP_CLEAR:
                    keep_clear(k)
            put(kids, character_panel())
            put(kids, hint_panel(), before="Loading")
            put(kids, reward_panel(), before="Loading")
    with open(SCENE, "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")
    print("wrote the screens into assets/scenes/GamePlay Puppet.json")
    subprocess.check_call([sys.executable, os.path.join(ROOT, "tools", "make-kit-scene.py")])


if __name__ == "__main__":
    main()
